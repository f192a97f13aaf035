#pragma once
// The "WatchAds" popup, opened when the player lacks diamonds for a song: it offers 5 diamonds for
// a rewarded ad, grants them when the ad is watched and then closes. An ad that is not available,
// fails or is closed early grants nothing and the popup stays, so the player can try again.
#include <any>

#include "online/ads/ADS_EVENT.h"
#include "ui/Controller.h"
#include "ui/ads/RewardRequester.h"

namespace platform {
class Text;
}

class WatchAdsPopup : public Tiny::Controller {
public:
    static constexpr const char* WATCH_ADS_REWARD_POPUP = "WATCH_ADS_REWARD_POPUP";
    static constexpr int32_t REWARD_DIAMONDS = 5;

    platform::Text* content = nullptr;  // the message

    // Registers the popup's template under PopupController's folder.
    static void Register();

    void OnActived(const std::any& data) override;
    void OnDeactived() override;
    void OnWatchAds();

    void OnDestroy() override;

private:
    void OnAdsEvent(ADS_EVENT adsEvent, const AdsDataPtr& data);
    RewardRequester requester_;
};
