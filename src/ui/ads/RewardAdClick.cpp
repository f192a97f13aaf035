/*
 * Turns a click on the node's button into a rewarded-ad request, and the matching success event
 * into the reward chosen by adRewardType. The click handler is added once in Awake, while the ad
 * events are followed only between OnEnable and OnDisable. The requester's token ties the event to
 * this instance.
 */
#include "ui/ads/RewardAdClick.h"

#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "platform/core/Node.h"
#include "session/GameServices.h"
#include "ui/widgets/Button.h"

void RewardAdClick::Awake() {
    if (auto* button = node()->GetComponent<platform::Button>())
        button->onClick.Add(this, [this] { AdRewardClick(); });
}

void RewardAdClick::OnEnable() {
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, const AdsDataPtr& d) { OnAdsEvent(e, d); });
}

void RewardAdClick::OnDisable() { AdsManager::OnAdsEvent.Remove(this); }

void RewardAdClick::AdRewardClick() {
    // Logged before the ad is requested, so it counts clicks and not watched ads.
    if (adRewardType == AdRewardType::Diamond)
        AnalyticHelper::Log(AnalyticHelper::EventName::FREE_DIAMOND_CLICK,
                            {"diamond", int64_t{REWARD_DIAMONDS}});
    if (AdsManager::instance)
        AdsManager::instance->Rewarded_Show(requester_.Request(AD_REWARD_CLICK, "free_diamond"));
}

void RewardAdClick::OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data) {
    if (!requester_.Asked(data, AD_REWARD_CLICK) || adsEvent != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) return;
    GameServices* services = GameServices::instance;
    if (!services) return;
    if (adRewardType == AdRewardType::Diamond)
        services->RewardAdDiamonds(REWARD_DIAMONDS);
    else
        services->RewardAdLife();
}
