/*
 * Plays back scripted outcomes instead of showing real ads. Load and a rewarded Show take the next
 * outcome from the network's queues and hand the matching events to Answer, which raises them
 * directly or on a worker thread. The ads refer to the network by reference, so it must outlive
 * them; the network keeps them weakly, to find those whose load was left unanswered.
 */
#include "platform/ads/ScriptedAdNetwork.h"

#include <thread>

namespace platform {

namespace {

// Shared by both kinds: the loaded flag and the scripted load.
template <class Base>
class ScriptedAd : public Base {
public:
    ScriptedAd(ScriptedAdNetwork& net, const std::string& unit) : Base(unit), net_(net) {}

    void Load(const AdRequest&) override {
        switch (net_.NextLoad()) {
            case ScriptedAdNetwork::LoadOutcome::Succeed:
                net_.Answer([this] { Loaded(); });
                break;
            case ScriptedAdNetwork::LoadOutcome::Fail:
                net_.Answer([this] {
                    this->MarkDone();
                    this->OnAdFailedToLoad.Raise(AdError{3, "No fill."});
                });
                break;
            case ScriptedAdNetwork::LoadOutcome::NeverAnswer:
                // No event is raised; the flag lets AnswerHeldLoads find this ad and finish its
                // load later.
                held_ = true;
                break;
        }
    }
    bool IsLoaded() const override { return loaded_; }

    // Clearing held_ makes a second AnswerHeldLoads pass this ad by.
    void Loaded() {
        held_ = false;
        loaded_ = true;
        this->OnAdLoaded.Raise();
    }
    bool held() const { return held_; }

protected:
    ScriptedAdNetwork& net_;
    bool loaded_ = false;
    bool held_ = false;
};

// Takes nothing from the `shows` queue, so interstitials do not use up outcomes scripted for
// rewarded ads.
class ScriptedInterstitial : public ScriptedAd<InterstitialAd> {
public:
    using ScriptedAd::ScriptedAd;
    void Show() override {
        ++net_.showCount;
        loaded_ = false;
        net_.Answer([this] {
            OnAdOpening.Raise();
            MarkDone();
            OnAdClosed.Raise();
        });
    }
};

class ScriptedRewarded : public ScriptedAd<RewardedAd> {
public:
    using ScriptedAd::ScriptedAd;
    void Show() override {
        ++net_.showCount;
        // Cleared before any event, so handlers already see IsLoaded() as false.
        loaded_ = false;
        const ScriptedAdNetwork::ShowOutcome outcome = net_.NextShow();
        net_.Answer([this, outcome] {
            using S = ScriptedAdNetwork::ShowOutcome;
            if (outcome == S::FailToShow) {
                MarkDone();
                OnAdFailedToShow.Raise(AdError{1, "The ad could not be shown."});
                return;
            }
            OnAdOpening.Raise();
            if (outcome == S::Watch) OnUserEarnedReward.Raise(AdReward{"coins", 1});
            // MarkDone() must precede the last event, and the outcome decides which that is. For
            // RewardAfterClose it is the reward, so IsDone() is still false while OnAdClosed runs.
            if (outcome != S::RewardAfterClose) MarkDone();
            OnAdClosed.Raise();
            if (outcome == S::RewardAfterClose) {
                MarkDone();
                OnUserEarnedReward.Raise(AdReward{"coins", 1});
            }
        });
    }
};

}  // namespace

void ScriptedAdNetwork::Initialize(const std::string& id) {
    appId = id;
    ++initializeCount;
}

std::shared_ptr<InterstitialAd> ScriptedAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    ++interstitialsCreated;
    unitIds.push_back(adUnitId);
    auto ad = std::make_shared<ScriptedInterstitial>(*this, adUnitId);
    // Drops ads already freed, so the list does not grow with each ad made. Every new ad is
    // listed, held or not.
    std::erase_if(held_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    held_.push_back(ad);
    return ad;
}

std::shared_ptr<RewardedAd> ScriptedAdNetwork::CreateRewarded(const std::string& adUnitId) {
    ++rewardedCreated;
    unitIds.push_back(adUnitId);
    auto ad = std::make_shared<ScriptedRewarded>(*this, adUnitId);
    std::erase_if(held_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    held_.push_back(ad);
    return ad;
}

// Loaded() is called directly, so these answers come on the calling thread even when
// answerOnWorkerThread is set. The casts are needed because Ad itself has no held().
void ScriptedAdNetwork::AnswerHeldLoads() {
    for (auto& weak : held_) {
        std::shared_ptr<Ad> ad = weak.lock();
        if (!ad) continue;
        if (auto* i = dynamic_cast<ScriptedInterstitial*>(ad.get()); i && i->held()) i->Loaded();
        if (auto* r = dynamic_cast<ScriptedRewarded*>(ad.get()); r && r->held()) r->Loaded();
    }
}

// With `loads` = {Fail} and the default Succeed, the first load fails and later ones succeed.
ScriptedAdNetwork::LoadOutcome ScriptedAdNetwork::NextLoad() {
    if (loads.empty()) return defaultLoad;
    LoadOutcome o = loads.front();
    loads.pop_front();
    return o;
}

ScriptedAdNetwork::ShowOutcome ScriptedAdNetwork::NextShow() {
    if (shows.empty()) return defaultShow;
    ShowOutcome o = shows.front();
    shows.pop_front();
    return o;
}

void ScriptedAdNetwork::Answer(std::function<void()> raise) {
    if (!answerOnWorkerThread) {
        raise();
        return;
    }
    // Joined at once: the events run on another thread but are over when this returns, so the
    // `this` captured by the ads is still valid.
    std::thread(std::move(raise)).join();
}

}  // namespace platform
