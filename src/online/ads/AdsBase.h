#pragma once
// Base of every ad provider: two first-in-first-out caches of requested ads (loaded, loading or
// failed), the request counters, and one handler per network callback. Each handler logs its own
// analytics event and passes the event value it was given on through OnAdsEvent.
#include <any>
#include <cstdint>
#include <deque>
#include <optional>

#include "online/ads/ADS_EVENT.h"
#include "online/ads/AdsConfig.h"
#include "online/ads/AdsData.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class AdsBase : public platform::Component {
public:
    // Sender and event arguments of a network callback: passed through, never read.
    using Sender = const void*;
    using EventArgs = std::any;

    std::optional<AdsConfig> adsConfig;
    std::deque<AdsDataPtr> queueInterstitial;
    std::deque<AdsDataPtr> queueRewarded;
    bool isInited = false;
    int32_t currentInterstitialCaller = 0;
    int32_t currentRewardedCaller = 0;

    // This provider's events; the ad manager listens to them.
    platform::Event<ADS_EVENT, AdsDataPtr> OnAdsEvent;

    virtual void Init() {}
    virtual AdsDataPtr Interstitial_Request() = 0;
    virtual bool Interstitial_Show(AdsDataPtr request) = 0;
    virtual void Interstitial_OnAdClosed(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                         AdsDataPtr data);
    virtual void Interstitial_OnAdLoaded(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                         AdsDataPtr data);
    virtual void Interstitial_OnAdFailedToLoad(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                               AdsDataPtr data);
    virtual void Interstitial_OnAdOpening(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                          AdsDataPtr data);
    virtual void Interstitial_OnNotAvailable(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                             AdsDataPtr data);
    virtual AdsDataPtr Rewarded_Request() = 0;
    virtual bool Rewarded_Show(AdsDataPtr request) = 0;
    virtual void Rewarded_OnAdLoaded(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                     AdsDataPtr data);
    virtual void Rewarded_OnAdFailedToLoad(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                           AdsDataPtr data);
    virtual void Rewarded_OnAdFailedToShow(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                           AdsDataPtr data);
    virtual void Rewarded_OnUserEarnedReward(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                             AdsDataPtr data);
    virtual void Rewarded_OnAdClosed(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                     AdsDataPtr data);
    virtual void Rewarded_OnAdOpening(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                      AdsDataPtr data);
    virtual void Rewarded_OnNotAvailable(Sender sender, const EventArgs& args, ADS_EVENT adsEvent,
                                         AdsDataPtr data);
    virtual void SetInited() { isInited = true; }
    virtual void HandleAds_Event(ADS_EVENT adsEvent, AdsDataPtr data) {
        OnAdsEvent.Raise(adsEvent, std::move(data));
    }

    // False only when the platform reports the network unreachable.
    bool HasInternet() const;

private:
    void Report(const char* analyticsEvent, ADS_EVENT adsEvent, AdsDataPtr data);
};
