#pragma once
// What the game needs of an ad network: initialise it with an application id; make interstitial and
// rewarded ad objects for an ad-unit id, each with its own events; load one with a request; ask
// whether it is loaded; show it. Networks may raise the events on any thread: the game's provider
// brings them to the main thread.
//
//   auto ad = network.CreateRewarded(unitId);
//   ad->OnUserEarnedReward.Add(this, [](const platform::AdReward&) { ... });
//   ad->Load(platform::AdRequest::Default());
//   ... later: if (ad->IsLoaded()) ad->Show();
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace platform {

// Targeting of one load; the game sends the default request: no keywords, no extras.
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;

    static AdRequest Default() { return {}; }
};

// Why a load or a show failed.
struct AdError {
    int code = 0;
    std::string message;
};

// What a watched rewarded ad earned.
struct AdReward {
    std::string type;
    double amount = 0;
};

// One ad: loaded once, shown at most once.
class Ad {
public:
    virtual ~Ad() = default;

    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    const std::string& adUnitId() const { return adUnitId_; }
    // True once the ad will raise no more events (closed, or failed to load or to show). The
    // network sets it before it raises that last event.
    bool IsDone() const { return done_; }

    Event<> OnAdLoaded;
    Event<const AdError&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;

protected:
    explicit Ad(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
    void MarkDone() { done_ = true; }

private:
    std::string adUnitId_;
    std::atomic<bool> done_{false};
};

class InterstitialAd : public Ad {
protected:
    using Ad::Ad;
};

class RewardedAd : public Ad {
public:
    Event<const AdError&> OnAdFailedToShow;
    // Raised once, when the player has earned the reward; may come before or after OnAdClosed.
    Event<const AdReward&> OnUserEarnedReward;

protected:
    using Ad::Ad;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
};

}  // namespace platform
