#pragma once
// A behaviour for any button: a click asks for a rewarded ad, and a watched ad gives 5 diamonds
// (type Diamond) or only refreshes the profile's listeners (type Life). It listens to the ad
// manager while active.
#include "online/ads/ADS_EVENT.h"
#include "platform/core/Component.h"
#include "ui/ads/RewardRequester.h"

enum class AdRewardType { Diamond = 0, Life = 1 };

class RewardAdClick : public platform::Component {
public:
    static constexpr const char* AD_REWARD_CLICK = "AdRewardClick";
    static constexpr int32_t REWARD_DIAMONDS = 5;

    AdRewardType adRewardType = AdRewardType::Diamond;

    void AdRewardClick();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data);
    RewardRequester requester_;
};
