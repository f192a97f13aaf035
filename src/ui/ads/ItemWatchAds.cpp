#include "ui/ads/ItemWatchAds.h"

#include "content/Localization.h"
#include "online/ads/AdsManager.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "session/GameServices.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;

ItemWatchAds* ItemWatchAds::BuildRow(platform::Node* parent, platform::Vec2 size) {
    platform::Node* row = uikit::Rect(parent, "ItemWatchAds", {0, 0}, size);
    uikit::Panel(row, uikit::kPaper, 28);
    auto* item = row->AddComponent<ItemWatchAds>();
    auto* text = uikit::Label(
        row,
        platform::Format(Localization::Get("ads.watch_row", "Watch a video: +{0} diamonds"), REWARD_DIAMONDS),
        {48, 0}, 46, uikit::kInk, AnchorPreset::MiddleLeft, size.x - 380);
    text->SetAlignment(platform::TextAnchor::MiddleLeft);
    platform::Button* watch =
        uikit::MakeButton(row, Localization::Get("ads.watch", "Watch"), {-170, 0}, {260, size.y - 40},
                          uikit::kAccent, AnchorPreset::MiddleRight);
    watch->onClick.Add(item, [item] { item->WatchAdsReward(); });
    return item;
}

void ItemWatchAds::OnEnable() {
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, const AdsDataPtr& d) { OnAdsEvent(e, d); });
}

void ItemWatchAds::OnDisable() { AdsManager::OnAdsEvent.Remove(this); }

void ItemWatchAds::WatchAdsReward() {
    if (AdsManager::instance)
        AdsManager::instance->Rewarded_Show(requester_.Request(WATCH_ADS_REWARD, "free_diamond"));
}

void ItemWatchAds::OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data) {
    if (!requester_.Asked(data, WATCH_ADS_REWARD) || adsEvent != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) return;
    if (GameServices::instance) GameServices::instance->RewardAdDiamonds(REWARD_DIAMONDS);
}
