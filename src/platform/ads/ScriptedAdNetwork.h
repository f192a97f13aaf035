#pragma once
// An ad network that does what a test tells it: each load succeeds, fails or never answers; each
// show opens and rewards and closes, closes early, rewards only after closing, or fails to show.
// Outcomes are taken from the queues in order, the default once a queue is empty. Answers come at
// once, on the calling thread, or from a worker thread when `answerOnWorkerThread` is set.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace platform {

class ScriptedAdNetwork : public AdNetwork {
public:
    enum class LoadOutcome { Succeed, Fail, NeverAnswer };
    enum class ShowOutcome {
        Watch,             // opened, reward earned, closed
        CloseEarly,        // opened, closed, no reward
        RewardAfterClose,  // opened, closed, then the reward
        FailToShow,        // the show fails (an interstitial just opens and closes)
    };

    LoadOutcome defaultLoad = LoadOutcome::Succeed;
    ShowOutcome defaultShow = ShowOutcome::Watch;
    std::deque<LoadOutcome> loads;
    std::deque<ShowOutcome> shows;
    bool answerOnWorkerThread = false;

    // What the game asked for.
    std::string appId;
    int initializeCount = 0;
    int interstitialsCreated = 0;
    int rewardedCreated = 0;
    int showCount = 0;
    std::vector<std::string> unitIds;  // in order of creation

    void Initialize(const std::string& appId) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;

    // Answers, as successes, the loads that were told never to answer.
    void AnswerHeldLoads();

    // Used by the ad objects.
    LoadOutcome NextLoad();
    ShowOutcome NextShow();
    void Answer(std::function<void()> raise);

private:
    std::vector<std::weak_ptr<Ad>> held_;
};

}  // namespace platform
