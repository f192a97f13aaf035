#pragma once
// The ad provider over the ad network's SDK layer: keeps up to `totalCache` interstitial and
// rewarded ads loading in the background, topped up every `delayRequest` seconds of game time, and
// shows the oldest cached one when asked. The network's callbacks reach the handlers (and through
// them the screens) on the main thread, whatever thread the network raised them on.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/ads/AdsBase.h"
#include "platform/core/Coroutine.h"

namespace platform {
class AdNetwork;
}

class Ads_Admob : public AdsBase {
public:
    // The ad network this provider serves from; set with the scene, before Init.
    platform::AdNetwork* network = nullptr;

    void Init() override;
    AdsDataPtr Interstitial_Request() override;
    bool Interstitial_Show(AdsDataPtr request) override;
    AdsDataPtr Rewarded_Request() override;
    bool Rewarded_Show(AdsDataPtr request) override;

    void OnDestroy() override;

private:
    int32_t totalCache() const { return adsConfig ? adsConfig->totalCache : 0; }
    std::string interstitialID() const {
        return adsConfig ? adsConfig->interstitialID_Android : std::string();
    }
    std::string rewardedID() const { return adsConfig ? adsConfig->rewardedID_Android : std::string(); }
    std::string ConfigName() const { return adsConfig ? adsConfig->name : std::string(); }

    platform::Task CacheTopUp();
    // A network callback bound to one record and one handler of the base.
    using Handler = void (AdsBase::*)(Sender, const EventArgs&, ADS_EVENT, AdsDataPtr);
    std::function<void(EventArgs)> Bind(Handler handler, ADS_EVENT adsEvent, std::weak_ptr<AdsData> record,
                                        Sender sender);
    // Runs a network callback's handler now when on the main thread, else posts it there; either way
    // only while the provider lives.
    static void OnMainThread(const std::weak_ptr<Ads_Admob*>& alive, std::thread::id mainThread,
                             std::function<void()> handler);

    // The show steps both kinds share: takes the first cached record and shows it for `request`.
    // Empty on success, else the failure note for the log line.
    std::string ShowFirst(std::deque<AdsDataPtr>& queue, const AdsDataPtr& request, const std::string& kind);

    // A shown ad's record, kept for the events still to come until the ad is done.
    void Release(const AdsDataPtr& record);
    std::vector<AdsDataPtr> shown_;

    std::thread::id mainThread_ = std::this_thread::get_id();
    // Lets callbacks posted from other threads see that the provider is gone.
    std::shared_ptr<Ads_Admob*> alive_ = std::make_shared<Ads_Admob*>(this);
};
