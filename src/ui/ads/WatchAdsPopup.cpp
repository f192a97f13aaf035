/*
 * Registers a template that builds the popup's node tree, and runs the offer while the popup is
 * open. OnActived writes the message and starts listening to the ad manager; OnWatchAds sends a
 * request carrying this popup's token; OnAdsEvent grants the diamonds on the matching success and
 * asks the controller to close. OnDeactived and OnDestroy both end the listening.
 */
#include "ui/ads/WatchAdsPopup.h"

#include "content/Localization.h"
#include "online/ads/AdsManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "session/GameServices.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/ZoomAnimation.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;

void WatchAdsPopup::Register() {
    // AdsNotice looks templates up as the controller's resourcesPath, a slash and the popup name;
    // this key has to follow the same pattern to be found.
    platform::Templates::Register(std::string("Popups/") + Tiny::PopupNames::WatchAds, [](Node* parent) {
        Node* root =
            uikit::Rect(parent, Tiny::PopupNames::WatchAds, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
        auto* popup = root->AddComponent<WatchAdsPopup>();
        auto* zoom = root->AddComponent<Tiny::ZoomAnimation>();

        Node* dim = uikit::Rect(root, "Background", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
        uikit::Panel(dim, Color{0, 0, 0, 0.6f});
        zoom->Background = dim->AddComponent<platform::CanvasGroup>();

        Node* card = uikit::Rect(root, "Panel", {0, 0}, {900, 860});
        uikit::Panel(card, uikit::kPaper, 48);
        zoom->Panel = card->AddComponent<platform::CanvasGroup>();
        uikit::Label(card, Localization::Get("ads.free_diamonds", "FREE DIAMONDS"), {0, -90}, 64, uikit::kInk,
                     AnchorPreset::TopCenter, 700);
        // The icon is optional: without the sprite no image node is made, and the rest of the card
        // keeps its place.
        if (auto icon = platform::Resources::LoadOptionalSprite("art/icons/diamond")) {
            auto* image = uikit::Rect(card, "Diamond", {0, 110}, {200, 200})->AddComponent<platform::Image>();
            image->sprite = std::move(icon);
        }
        Node* message = uikit::Rect(card, "Content", {0, -110}, {800, 200});
        // Left empty here, because OnActived writes the text at each opening and so picks up the
        // current language. The title and the button texts are read once, when the tree is built.
        popup->content = message->AddComponent<platform::Text>();
        popup->content->SetFontSize(48);
        popup->content->SetAlignment(platform::TextAnchor::MiddleCenter);
        popup->content->SetColor(uikit::kInk);

        platform::Button* watch = uikit::MakeButton(card, Localization::Get("ads.watch", "Watch"), {0, 110},
                                                    {480, 130}, uikit::kAccent, AnchorPreset::BottomCenter);
        watch->onClick.Add(popup, [popup] { popup->OnWatchAds(); });
        platform::Button* close =
            uikit::MakeButton(card, "X", {-56, -56}, {84, 84}, uikit::kWarn, AnchorPreset::TopRight);
        close->onClick.Add(popup, [popup] { popup->OnClose(); });
        return root;
    });
}

void WatchAdsPopup::OnActived(const std::any&) {
    if (content)
        content->SetText(platform::Format(
            Localization::Get("26", "Let's watch a short video\nto earn {0} diamonds for free!"),
            REWARD_DIAMONDS));
    // Keyed by this popup: opening it again does not listen twice.
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, const AdsDataPtr& d) { OnAdsEvent(e, d); });
}

void WatchAdsPopup::OnDeactived() { AdsManager::OnAdsEvent.Remove(this); }

void WatchAdsPopup::OnDestroy() {
    // Covers a popup destroyed while still open. The listener holds this pointer, so it must be
    // gone before the object is.
    AdsManager::OnAdsEvent.Remove(this);
    Controller::OnDestroy();
}

void WatchAdsPopup::OnWatchAds() {
    // Pressing again sends another request with the same token, so a success for either request
    // counts.
    if (AdsManager::instance)
        AdsManager::instance->Rewarded_Show(requester_.Request(WATCH_ADS_REWARD_POPUP, "free_diamond_popup"));
}

void WatchAdsPopup::OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data) {
    // Failures and early closes also arrive here and end at this check, which leaves the popup
    // open.
    if (!requester_.Asked(data, WATCH_ADS_REWARD_POPUP) || adsEvent != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS)
        return;
    // Granted before closing, so the reward does not depend on what closing does to this popup.
    if (GameServices::instance) GameServices::instance->RewardAdDiamonds(REWARD_DIAMONDS);
    if (auto* popups = Tiny::PopupController::instance) popups->Close(doAnimation);
}
