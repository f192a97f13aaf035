/*
 * Drives the ads manager and its provider against a scripted ad network on a stepped clock, so
 * that loads, shows and failures come in a chosen order. A pass at a fixed interval queues ads up
 * to a cache size, and a show takes one out. Outcomes run from the network to the provider's
 * handlers, which log analytics and raise an event; the manager then tells the player, passes the
 * event to the listeners that fill `seen`, or stops it. Build comes before any use of the manager,
 * and outcome scripts are set before the load or show that reads them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "content/TestTool.h"
#include "support/AdsFixture.h"

using platform::ScriptedAdNetwork;
using testsupport::AdsScene;
using Load = ScriptedAdNetwork::LoadOutcome;
using Show = ScriptedAdNetwork::ShowOutcome;

namespace {

// The record is shared, so a test can keep its pointer and check that the very same object comes
// back with the event, not just an equal one.
AdsDataPtr Request(const std::string& id, const std::string& placement, std::any data = {}) {
    return std::make_shared<AdsData>(id, placement, std::move(data));
}

// Matches whole entries, not parts of them, so an expected click with an empty placement must
// include its trailing space.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST_F(AdsScene, TopUpRequestsOneOfEachKindPerPassUpToTheCacheSize) {
    Build(2, 5.f);
    EXPECT_EQ(network.initializeCount, 1);
    EXPECT_EQ(network.appId, "app-1");
    EXPECT_TRUE(admob->isInited);

    // The first pass comes one full interval after Build, not at once.
    RunUntil(4.9f);
    EXPECT_EQ(network.interstitialsCreated, 0);
    EXPECT_EQ(network.rewardedCreated, 0);
    RunUntil(5.1f);
    EXPECT_EQ(network.interstitialsCreated, 1);
    EXPECT_EQ(network.rewardedCreated, 1);
    RunUntil(10.1f);
    EXPECT_EQ(network.interstitialsCreated, 2);
    EXPECT_EQ(network.rewardedCreated, 2);
    // The passes at 15, 20, 25 and 30 seconds find both queues full and request nothing.
    RunUntil(30.1f);
    EXPECT_EQ(network.interstitialsCreated, 2);
    EXPECT_EQ(network.rewardedCreated, 2);
    // `number` counts the requests of a kind from 1 and is not a place in the queue: the
    // replacement requested further down gets 3.
    EXPECT_EQ(admob->queueRewarded.front()->number, 1);
    EXPECT_EQ(admob->queueRewarded.back()->number, 2);

    // A show takes one out; the next pass replaces only that kind.
    manager->Rewarded_Show(Request("ShowAdForContinue", "continue"));
    EXPECT_EQ(admob->queueRewarded.size(), 1u);
    // The show at 30.1 neither triggers a request nor restarts the interval; the pass due at 35
    // fills the gap.
    RunUntil(34.9f);
    EXPECT_EQ(network.rewardedCreated, 2);
    RunUntil(35.1f);
    EXPECT_EQ(network.rewardedCreated, 3);
    EXPECT_EQ(network.interstitialsCreated, 2);
    EXPECT_EQ(admob->queueRewarded.back()->number, 3);
}

TEST_F(AdsScene, OfflinePassesAreSkippedAndTriedAgain) {
    platform::Http::SetForcedOffline(true);
    Build(2, 5.f);
    // Four passes, at 5, 10, 15 and 20 seconds, fall into the offline time.
    RunUntil(20.1f);
    EXPECT_EQ(network.rewardedCreated, 0);
    platform::Http::SetForcedOffline(false);
    RunUntil(25.1f);
    // The pass at 25 requests one of each kind as usual; the skipped passes are not made up for.
    EXPECT_EQ(network.rewardedCreated, 1);
    EXPECT_EQ(network.interstitialsCreated, 1);
}

TEST_F(AdsScene, NoCacheMeansNoRequestsAndEveryShowIsNotAvailable) {
    Build(0, 5.f);
    RunUntil(60.f);
    EXPECT_EQ(network.interstitialsCreated + network.rewardedCreated, 0);

    platform::LogCapture log;
    // Both records are kept in variables so that the events can be compared with them by pointer.
    AdsDataPtr rewarded = Request("AdRewardClick", "free_diamond");
    manager->Rewarded_Show(rewarded);
    AdsDataPtr interstitial = Request("Interstitial_Show_ResultScreen", "");
    manager->Interstitial_Show(interstitial);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE);
    EXPECT_EQ(seen[0].data, rewarded);  // the screen's own record
    EXPECT_EQ(seen[1].event, ADS_EVENT::INTERSTITIAL_NOT_AVAILABLE);
    EXPECT_EQ(seen[1].data, interstitial);
    // Only the rewarded one tells the player.
    EXPECT_EQ(notices, std::vector<std::string>{"NOTICE: Ads not available now!"});
    EXPECT_EQ(analytics->events,
              (std::vector<std::string>{"rewarded_ads_click placement free_diamond",
                                        "rewarded_ads_not_available", "interstitial_not_available"}));
    EXPECT_TRUE(log.Contains("Admob Rewarded_Show Fail <queueRewarded <= 0>"));
    EXPECT_TRUE(log.Contains("Admob Interstitial_Show Fail <queueInterstitial <= 0>"));
}

TEST_F(AdsScene, ShowWhileTheOnlyAdIsLoadingDropsItAndTheNextPassRequestsAnother) {
    network.loads = {Load::Succeed, Load::NeverAnswer};  // the interstitial, then the rewarded ad
    Build(1, 5.f);
    RunUntil(5.1f);
    ASSERT_EQ(admob->queueRewarded.size(), 1u);

    platform::LogCapture log;
    AdsDataPtr request = Request("ShowAdForContinue", "continue");
    manager->Rewarded_Show(request);
    // A show takes the front ad out before knowing whether it can be used, so an ad still loading
    // is lost to the queue.
    EXPECT_TRUE(admob->queueRewarded.empty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE);
    EXPECT_EQ(seen[0].data, request);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(log.Contains("Admob Rewarded_Show Fail <null or IsLoaded() == false"));
    EXPECT_EQ(network.showCount, 0);

    // The dropped ad answering late reaches nobody.
    network.AnswerHeldLoads();
    // The one entry is the not-available event from the show above.
    EXPECT_EQ(seen.size(), 1u);

    RunUntil(10.1f);
    // The pass at 10 seconds finds the rewarded queue empty and requests a second ad.
    EXPECT_EQ(network.rewardedCreated, 2);
    EXPECT_EQ(admob->queueRewarded.size(), 1u);
}

TEST_F(AdsScene, TwoRewardedShowsInARowShowBothAndCountDown) {
    Build(2, 5.f);
    RunUntil(10.1f);
    platform::LogCapture log;
    // No frame runs between the two shows, so both must be served from the queue. The logged total
    // is what remains after the ad was taken: 1, then 0.
    manager->Rewarded_Show(Request("AdRewardClick", "free_diamond"));
    manager->Rewarded_Show(Request("WatchAdsReward", "free_diamond"));
    EXPECT_EQ(network.showCount, 2);
    EXPECT_TRUE(log.Contains("Admob Rewarded_Show AdRewardClick Total: 1"));
    EXPECT_TRUE(log.Contains("Admob Rewarded_Show WatchAdsReward Total: 0"));
    EXPECT_TRUE(notices.empty());
}

TEST_F(AdsScene, ShowOutcomesReachTheScreenWithTheCallersRecord) {
    struct Case {
        Show outcome;
        std::vector<ADS_EVENT> events;
    };
    using E = ADS_EVENT;
    // The reward may come before or after the close, or not at all, so a close alone doesn't tell
    // a screen whether the player earned anything. A failed show gives neither open nor close.
    const Case cases[] = {
        {Show::Watch, {E::REWARDED_ADS_OPEN, E::REWARDED_ADS_SHOW_SUCCESS, E::REWARDED_ADS_CLOSE}},
        {Show::CloseEarly, {E::REWARDED_ADS_OPEN, E::REWARDED_ADS_CLOSE}},
        {Show::RewardAfterClose, {E::REWARDED_ADS_OPEN, E::REWARDED_ADS_CLOSE, E::REWARDED_ADS_SHOW_SUCCESS}},
        {Show::FailToShow, {E::REWARDED_ADS_SHOW_FAILED}},
    };
    // A cache of four with a pass each second gives one ad per case. The clock stands still during
    // the loop, so no pass refills the queue.
    Build(4, 1.f);
    RunUntil(4.1f);  // four loaded rewarded ads; load events never reach a screen
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Contains(analytics->events, "rewarded_ads_load_success"));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        seen.clear();
        network.shows = {c.outcome};
        manager->Rewarded_Show(Request("SongPlayWithAd", "song_item", 42));
        ASSERT_EQ(SeenEvents(), c.events);
        for (const auto& s : seen) {
            EXPECT_EQ(s.data->id, "SongPlayWithAd");
            EXPECT_EQ(s.data->placement, "song_item");
            // The payload must come back with its type intact: any_cast throws if it holds
            // anything but an int.
            EXPECT_EQ(std::any_cast<int>(s.data->data), 42);
        }
    }
}

TEST_F(AdsScene, InterstitialShowOpensAndClosesAndTheRemoveAdsSwitchIsRespected) {
    Build(1, 1.f);
    RunUntil(1.1f);
    auto* tool = node->AddComponent<TestTool>();
    // `activeTest` is static and outlives this scene, so its old value is put back before later
    // tests can see it.
    const bool wasActive = TestTool::activeTest;
    TestTool::activeTest = true;
    tool->removeAd = true;
    manager->Interstitial_Show(Request("Interstitial_Show_ResultScreen", ""));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(admob->queueInterstitial.size(), 1u);  // the cached ad stays for later
    tool->removeAd = false;
    TestTool::activeTest = wasActive;
    platform::Destroy(tool);

    // This shows the same ad that the blocked call left in the queue; no time has passed for a new
    // request.
    manager->Interstitial_Show(Request("Interstitial_Show_ResultScreen", ""));
    EXPECT_EQ(SeenEvents(),
              (std::vector<ADS_EVENT>{ADS_EVENT::INTERSTITIAL_OPEN, ADS_EVENT::INTERSTITIAL_CLOSE}));
    EXPECT_TRUE(Contains(analytics->events, "interstitial_open"));
    EXPECT_TRUE(Contains(analytics->events, "interstitial_close"));
    // No click event for interstitials.
    for (const auto& e : analytics->events) EXPECT_EQ(e.find("rewarded_ads_click"), std::string::npos);
}

TEST_F(AdsScene, EventsWithoutAnIdStopAtTheManager) {
    // With no cache there are no loads or shows of the network's own, so what arrives comes from
    // the calls below.
    Build(0, 5.f);
    // Three separate reasons to stop: an empty id, no record at all, and the NONE event even
    // though its id is valid.
    manager->HandleOnAdsEvent(ADS_EVENT::REWARDED_ADS_LOAD_SUCCESS, Request("", ""));
    manager->HandleOnAdsEvent(ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, nullptr);
    manager->HandleOnAdsEvent(ADS_EVENT::NONE, Request("AdRewardClick", ""));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(notices.empty());

    // A not-available with an empty id still tells the player, but goes no further.
    manager->Rewarded_Show(Request("", ""));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Contains(analytics->events, "rewarded_ads_click placement "));

    // No data at all: the click is logged with an empty placement.
    manager->Rewarded_Show(nullptr);
    // A null request takes the same not-available path and adds a second notice.
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(AdsScene, EachHandlerLogsItsOwnEventAndPassesTheValueItWasGiven) {
    using H = void (AdsBase::*)(AdsBase::Sender, const AdsBase::EventArgs&, ADS_EVENT, AdsDataPtr);
    struct Case {
        H handler;
        const char* analytics;
    };
    const Case cases[] = {
        {&AdsBase::Interstitial_OnAdLoaded, "interstitial_load_success"},
        {&AdsBase::Interstitial_OnAdFailedToLoad, "interstitial_load_failed"},
        {&AdsBase::Interstitial_OnAdOpening, "interstitial_open"},
        {&AdsBase::Interstitial_OnAdClosed, "interstitial_close"},
        {&AdsBase::Interstitial_OnNotAvailable, "interstitial_not_available"},
        {&AdsBase::Rewarded_OnAdLoaded, "rewarded_ads_load_success"},
        {&AdsBase::Rewarded_OnAdFailedToLoad, "rewarded_ads_load_failed"},
        {&AdsBase::Rewarded_OnAdOpening, "rewarded_ads_open"},
        {&AdsBase::Rewarded_OnUserEarnedReward, "rewarded_ads_show_success"},
        {&AdsBase::Rewarded_OnAdFailedToShow, "rewarded_ads_show_failed"},
        {&AdsBase::Rewarded_OnAdClosed, "rewarded_ads_close"},
        {&AdsBase::Rewarded_OnNotAvailable, "rewarded_ads_not_available"},
    };
    Build(0, 5.f);
    std::vector<ADS_EVENT> passed;
    // This listens on the provider itself, ahead of the manager, so the event is seen before any
    // filtering.
    admob->OnAdsEvent.Add(this, [&](ADS_EVENT e, AdsDataPtr) { passed.push_back(e); });
    for (const Case& c : cases) {
        // Both lists are emptied for each handler, so the exact comparisons also catch a handler
        // that logs or raises twice.
        analytics->events.clear();
        passed.clear();
        (admob->*c.handler)(nullptr, {}, ADS_EVENT::BANNER_CLICK, Request("X", ""));
        EXPECT_EQ(analytics->events, std::vector<std::string>{c.analytics});
        // BANNER_CLICK belongs to none of these handlers, so seeing it here proves that they
        // forward their argument instead of an event of their own.
        EXPECT_EQ(passed, std::vector<ADS_EVENT>{ADS_EVENT::BANNER_CLICK});
    }
    // The listener refers to the local `passed` and has to go before that vector does.
    admob->OnAdsEvent.Remove(this);
}

TEST_F(AdsScene, CallbacksFromAnotherThreadReachListenersOnTheMainThread) {
    network.answerOnWorkerThread = true;
    Build(1, 1.f);
    std::vector<std::thread::id> threads;
    // The event is static and the listener writes to a local vector; the vector's address serves
    // as the key for removing it at the end.
    AdsManager::OnAdsEvent.Add(&threads,
                               [&](ADS_EVENT, AdsDataPtr) { threads.push_back(std::this_thread::get_id()); });
    RunUntil(1.2f);  // the load answer is posted, then run by the dispatcher in a later frame
    ASSERT_EQ(admob->queueRewarded.size(), 1u);
    ASSERT_TRUE(admob->queueRewarded.front()->ads->IsLoaded());

    manager->Rewarded_Show(Request("ShowAdForContinue", "continue"));
    EXPECT_TRUE(seen.empty());  // nothing yet: it waits for the main thread's turn
    // One frame is enough to deliver all three posted events, in the order they were raised.
    engine.RunFrames(1);
    EXPECT_EQ(SeenEvents(),
              (std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_OPEN, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                                      ADS_EVENT::REWARDED_ADS_CLOSE}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    AdsManager::OnAdsEvent.Remove(&threads);
}

TEST_F(AdsScene, AnswersPostedForAProviderThatIsGoneAreDropped) {
    Build(0, 5.f);
    network.answerOnWorkerThread = true;
    // The provider gets a node of its own, so it can be destroyed while the fixture's scene lives
    // on.
    platform::Node* other = platform::Node::Create("Other", node);
    auto* provider = other->AddComponent<Ads_Admob>();
    provider->network = &network;
    provider->OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr d) { seen.push_back({e, std::move(d)}); });
    provider->queueRewarded.push_back(provider->Rewarded_Request());  // answered from a worker thread
    // Makes sure the answer is already waiting when the provider goes; otherwise the test would
    // pass without dropping anything.
    ASSERT_EQ(gc::MainThread::PendingCountForTesting(), 1u);
    // Destroys at once, before a frame can run the posted answer.
    platform::DestroyImmediate(other);
    engine.RunFrames(2);
    // The post was taken off the queue, yet neither the listener nor the analytics heard of it.
    // The listener sat on the provider directly, where a load event would have arrived.
    EXPECT_EQ(gc::MainThread::PendingCountForTesting(), 0u);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(Contains(analytics->events, "rewarded_ads_load_success"));
}
