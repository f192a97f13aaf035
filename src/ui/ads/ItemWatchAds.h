#pragma once
// The home list's watch-ad row: its button asks for a rewarded ad, and a watched ad gives 5 diamonds.
// It listens to the ad manager and follows the language while active. BuildRow makes the row's view for a
// list.
#include "online/ads/ADS_EVENT.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "ui/ads/RewardRequester.h"

namespace platform {
class Node;
class Text;
}  // namespace platform

class ItemWatchAds : public platform::Component {
public:
    static constexpr const char* WATCH_ADS_REWARD = "WatchAdsReward";
    static constexpr int32_t REWARD_DIAMONDS = 5;

    // A row `size` big under `parent`, its button wired to WatchAdsReward.
    static ItemWatchAds* BuildRow(platform::Node* parent, platform::Vec2 size);

    void WatchAdsReward();

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data);
    // The offer's text, with the reward in it, in the current language.
    void Relabel();
    RewardRequester requester_;
    platform::Text* label_ = nullptr;
};
