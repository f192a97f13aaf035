/*
 * Loads ads ahead of need and shows them on request. CacheTopUp queues records made by the two
 * request methods, ShowFirst moves the oldest into shown_ and shows its ad, and Release drops it
 * once the ad is done. Network callbacks pass through Bind and OnMainThread to the base handlers,
 * which raise the events. Init must run on the main thread, because it records the thread the
 * callbacks are compared with.
 */
#include "online/ads/Ads_Admob.h"

#include <utility>

#include "content/MainThread.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Log.h"

void Ads_Admob::Init() {
    mainThread_ = std::this_thread::get_id();
    if (network) network->Initialize(adsConfig ? adsConfig->appIDAndroid : std::string());
    // Set before the coroutine starts, since its passes do nothing until isInited is true.
    SetInited();
    StartCoroutine(CacheTopUp());
}

// Clears the shared pointer's target, not the pointer, so callbacks already posted see null even
// while the object itself still exists.
void Ads_Admob::OnDestroy() { *alive_ = nullptr; }

platform::Task Ads_Admob::CacheTopUp() {
    const float delay = adsConfig ? adsConfig->delayRequest : 0.f;
    co_await platform::Seconds{delay};
    for (;;) {
        if (HasInternet() && isInited) {
            // Ends the top-up for good when there is no configuration or no cache size; being
            // offline only skips a pass.
            if (!adsConfig || totalCache() <= 0) co_return;
            // Each pass adds at most one ad of each kind. With totalCache 2 and delayRequest 5,
            // ads are requested at about 5 and 10 seconds, and the pass at 15 adds none unless one
            // was taken.
            if (static_cast<int32_t>(queueInterstitial.size()) < totalCache())
                queueInterstitial.push_back(Interstitial_Request());
            if (static_cast<int32_t>(queueRewarded.size()) < totalCache())
                queueRewarded.push_back(Rewarded_Request());
        }
        co_await platform::Seconds{delay};
    }
}

// Static and given copies of what it needs, because a callback can arrive after the provider is
// gone and must not read its members.
void Ads_Admob::OnMainThread(const std::weak_ptr<Ads_Admob*>& alive, std::thread::id mainThread,
                             std::function<void()> handler) {
    // Checked when the handler runs, not when it is posted, as the provider may be destroyed in
    // between.
    auto runIfAlive = [alive, handler = std::move(handler)] {
        if (auto self = alive.lock(); self && *self) handler();
    };
    if (std::this_thread::get_id() == mainThread)
        runIfAlive();
    else
        gc::MainThread::Do(std::move(runIfAlive));
}

// Does nothing for a record still in the cache, since only shown_ is searched. The caller must
// hold its own reference, because the erase may remove the last other one.
void Ads_Admob::Release(const AdsDataPtr& record) {
    if (record->ads && record->ads->IsDone()) std::erase(shown_, record);
}

// The record owns its ad object and the ad's handlers see the record weakly: a record dropped from
// its queue takes its ad with it, and a shown one lives in shown_ until its ad is done.
std::function<void(AdsBase::EventArgs)> Ads_Admob::Bind(Handler handler, ADS_EVENT adsEvent,
                                                        std::weak_ptr<AdsData> record, Sender sender) {
    return [this, alive = std::weak_ptr<Ads_Admob*>(alive_), mainThread = mainThread_, handler, adsEvent,
            record = std::move(record), sender](EventArgs args) {
        OnMainThread(alive, mainThread, [this, handler, adsEvent, record, sender, args = std::move(args)] {
            // A record already dropped makes the lock fail, and its late event is ignored. While
            // locked, the record outlives both the handler and Release.
            if (AdsDataPtr data = record.lock()) {
                (this->*handler)(sender, args, adsEvent, data);
                Release(data);
            }
        });
    };
}

AdsDataPtr Ads_Admob::Interstitial_Request() {
    ++currentInterstitialCaller;
    auto record = std::make_shared<AdsData>("", "");
    record->number = currentInterstitialCaller;
    if (!network) {
        platform::Log::Warning(ConfigName() + " Interstitial_Request: no ad network");
        // The record without an ad still fills a cache slot, so the top-up stops at totalCache
        // here too; ShowFirst later rejects it for its null ad.
        return record;
    }
    std::shared_ptr<platform::InterstitialAd> ad = network->CreateInterstitial(interstitialID());
    // A plain pointer that only identifies the ad; it does not keep it alive.
    const Sender sender = ad.get();
    auto loaded =
        Bind(&AdsBase::Interstitial_OnAdLoaded, ADS_EVENT::INTERSTITIAL_LOAD_SUCCESS, record, sender);
    auto failed =
        Bind(&AdsBase::Interstitial_OnAdFailedToLoad, ADS_EVENT::INTERSTITIAL_LOAD_FAILED, record, sender);
    auto closed = Bind(&AdsBase::Interstitial_OnAdClosed, ADS_EVENT::INTERSTITIAL_CLOSE, record, sender);
    auto opening = Bind(&AdsBase::Interstitial_OnAdOpening, ADS_EVENT::INTERSTITIAL_OPEN, record, sender);
    ad->OnAdLoaded.Add(this, [loaded] { loaded({}); });
    ad->OnAdFailedToLoad.Add(this, [failed](const platform::AdError& e) { failed(e); });
    ad->OnAdClosed.Add(this, [closed] { closed({}); });
    ad->OnAdOpening.Add(this, [opening] { opening({}); });
    const platform::AdRequest request = platform::AdRequest::Default();
    record->ads = ad;
    // Comes after the handlers and record->ads are set, so a result raised during Load itself
    // finds everything in place.
    ad->Load(request);
    return record;
}

AdsDataPtr Ads_Admob::Rewarded_Request() {
    ++currentRewardedCaller;
    auto record = std::make_shared<AdsData>("", "");
    record->number = currentRewardedCaller;
    if (!network) {
        platform::Log::Warning(ConfigName() + " Rewarded_Request: no ad network");
        return record;
    }
    std::shared_ptr<platform::RewardedAd> ad = network->CreateRewarded(rewardedID());
    const Sender sender = ad.get();
    auto loaded = Bind(&AdsBase::Rewarded_OnAdLoaded, ADS_EVENT::REWARDED_ADS_LOAD_SUCCESS, record, sender);
    auto failed =
        Bind(&AdsBase::Rewarded_OnAdFailedToLoad, ADS_EVENT::REWARDED_ADS_LOAD_FAILED, record, sender);
    auto showFailed =
        Bind(&AdsBase::Rewarded_OnAdFailedToShow, ADS_EVENT::REWARDED_ADS_SHOW_FAILED, record, sender);
    // The reward is announced as REWARDED_ADS_SHOW_SUCCESS, so a screen should grant it on that
    // event and not on REWARDED_ADS_CLOSE, which has its own callback.
    auto earned =
        Bind(&AdsBase::Rewarded_OnUserEarnedReward, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, record, sender);
    auto closed = Bind(&AdsBase::Rewarded_OnAdClosed, ADS_EVENT::REWARDED_ADS_CLOSE, record, sender);
    auto opening = Bind(&AdsBase::Rewarded_OnAdOpening, ADS_EVENT::REWARDED_ADS_OPEN, record, sender);
    ad->OnAdLoaded.Add(this, [loaded] { loaded({}); });
    ad->OnAdFailedToLoad.Add(this, [failed](const platform::AdError& e) { failed(e); });
    ad->OnAdFailedToShow.Add(this, [showFailed](const platform::AdError& e) { showFailed(e); });
    ad->OnUserEarnedReward.Add(this, [earned](const platform::AdReward& r) { earned(r); });
    ad->OnAdClosed.Add(this, [closed] { closed({}); });
    ad->OnAdOpening.Add(this, [opening] { opening({}); });
    const platform::AdRequest request = platform::AdRequest::Default();
    record->ads = ad;
    ad->Load(request);
    return record;
}

std::string Ads_Admob::ShowFirst(std::deque<AdsDataPtr>& queue, const AdsDataPtr& request,
                                 const std::string& kind) {
    const std::string show = kind + "_Show";
    if (queue.empty()) return show + " Fail <queue" + kind + " <= 0>";
    AdsDataPtr record = std::move(queue.front());
    // Taken out before it is checked, so a front record that failed or is still loading is
    // discarded and its slot is free for the next top-up.
    queue.pop_front();
    if (!record || !record->ads || !record->ads->IsLoaded())
        return show + " Fail <null or IsLoaded() == false";
    // From here on the ad's events carry the request's id, which lets them pass AdsManager's
    // filter. Without a request the ad still shows, but its id stays empty.
    if (request) {
        record->id = request->id;
        record->placement = request->placement;
        record->data = request->data;
    }
    // The queue no longer owns the record and the callbacks hold it weakly, so shown_ must keep it
    // past this call. Adding it before Show lets Release find it even if the ad finishes during
    // Show.
    shown_.push_back(record);
    record->ads->Show();
    platform::Log::Debug(ConfigName() + " " + show + " " + record->id +
                         " Total: " + std::to_string(queue.size()));
    return {};
}

bool Ads_Admob::Rewarded_Show(AdsDataPtr request) {
    const std::string note = ShowFirst(queueRewarded, request, "Rewarded");
    if (note.empty()) return true;
    // No ad is involved, so the sender is null and the screen's own request travels with the
    // event.
    Rewarded_OnNotAvailable(nullptr, {}, ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE, request);
    platform::Log::Debug(ConfigName() + " " + note);
    return false;
}

// Returning false lets AdsManager try its next provider.
bool Ads_Admob::Interstitial_Show(AdsDataPtr request) {
    const std::string note = ShowFirst(queueInterstitial, request, "Interstitial");
    if (note.empty()) return true;
    Interstitial_OnNotAvailable(nullptr, {}, ADS_EVENT::INTERSTITIAL_NOT_AVAILABLE, request);
    platform::Log::Debug(ConfigName() + " " + note);
    return false;
}
