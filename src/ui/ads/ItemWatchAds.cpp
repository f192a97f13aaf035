/*
 * Builds the row and carries its reward from click to grant. WatchAdsReward sends the ad manager a
 * request marked with this row's token; the manager's events come back through OnAdsEvent, which
 * grants the diamonds on the matching success. Both subscriptions are keyed by the row and last
 * from OnEnable to OnDisable, so a row that is disabled when the event comes grants nothing.
 */
#include "ui/ads/ItemWatchAds.h"

#include "content/Localization.h"
#include "content/LocalizedText.h"
#include "online/ads/AdsManager.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "session/GameServices.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;

ItemWatchAds* ItemWatchAds::BuildRow(platform::Node* parent, platform::Vec2 size) {
    // A card like a song row's, the button a pill like its play button, the text in between.
    constexpr platform::Vec2 kButton{240, 104};
    constexpr float kMargin = 40;
    platform::Node* row = uikit::Rect(parent, "ItemWatchAds", {0, 0}, size);
    uikit::Panel(row, platform::Color::white(), 36);
    auto* item = row->AddComponent<ItemWatchAds>();
    // The three margins are left of the text, between text and button, and right of the button: a
    // row 1000 wide leaves 1000 - 120 - 240 = 640 for the text.
    item->label_ = uikit::Label(row, "", {kMargin, 0}, 46, uikit::kInk, AnchorPreset::MiddleLeft,
                                size.x - 3 * kMargin - kButton.x);
    item->label_->SetAlignment(platform::TextAnchor::MiddleLeft);
    item->label_->SetShrinkToFit(true);  // a longer language draws smaller
    // label_ is null until BuildRow assigns it, so an earlier Relabel wrote nothing.
    item->Relabel();
    platform::Button* watch =
        uikit::MakeButton(row, "Watch", {-kMargin, 0}, kButton, uikit::kAccent, AnchorPreset::MiddleRight);
    LocalizedText::AttachButton(watch, "ads.watch");
    watch->onClick.Add(item, [item] { item->WatchAdsReward(); });
    return item;
}

void ItemWatchAds::Relabel() {
    if (label_)
        label_->SetText(platform::Format(Localization::Get("ads.watch_row", "Watch a video: +{0} diamonds"),
                                         REWARD_DIAMONDS));
}

void ItemWatchAds::OnEnable() {
    // The language may have changed while the row was disabled and not listening.
    Relabel();
    Localization::OnChanged.Add(this, [this] { Relabel(); });
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, const AdsDataPtr& d) { OnAdsEvent(e, d); });
}

void ItemWatchAds::OnDisable() {
    Localization::OnChanged.Remove(this);
    AdsManager::OnAdsEvent.Remove(this);
}

void ItemWatchAds::WatchAdsReward() {
    if (AdsManager::instance)
        AdsManager::instance->Rewarded_Show(requester_.Request(WATCH_ADS_REWARD, "free_diamond"));
}

void ItemWatchAds::OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data) {
    if (!requester_.Asked(data, WATCH_ADS_REWARD) || adsEvent != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) return;
    if (GameServices::instance) GameServices::instance->RewardAdDiamonds(REWARD_DIAMONDS);
}
