/*
 * Runs rewarded and interstitial house ads from the content server through HouseAdNetwork,
 * Ads_Admob and AdsManager to the overlay on screen, and checks the events and notices that come
 * out. A test puts its files on the server first, then calls Build, waits until the queued
 * requests have loaded or ended, and only then asks the manager to show. Events and notices reach
 * the fixture through static hooks on AdsManager, which collect them in seen and notices for the
 * assertions.
 */
#include <gtest/gtest.h>

#include "content/MainThread.h"
#include "content/WebRequest.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "online/ads/Ads_Admob.h"
#include "online/ads/HouseAdNetwork.h"
#include "online/ads/HouseAdOverlay.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Text.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "support/AdsFixture.h"
#include "support/NetHarness.h"

namespace {

// Both run for one second, so a show that nobody closes ends by itself while RunUntil is waiting.
// Only the second has a link.
const char* kList = R"({"creatives": [
  {"id": "rain_theme", "title": "Unlock the rain theme", "picture": "rain.png", "seconds": 1},
  {"id": "daily", "title": "Play the daily challenge", "picture": "daily.png", "seconds": 1, "link": "https://example.org/daily"}
]})";

// The house network behind the provider and the manager, against a content server of our own.
struct HouseAds : testing::Test, NetHarness {
    platform::Node* node = nullptr;
    HouseAdNetwork* house = nullptr;
    Ads_Admob* admob = nullptr;
    AdsManager* manager = nullptr;
    // Each event with the id of the AdsData it came with, in order of arrival.
    std::vector<std::pair<ADS_EVENT, std::string>> seen;
    std::vector<std::string> notices;

    void SetUp() override {
        platform::InstallDesktopGraphics();
        platform::Log::SetPrinting(false);
        platform::Http::SetForcedOffline(false);
        // Both hooks are static and capture this fixture, so TearDown has to take them off before
        // the fixture goes; otherwise a later test would call into a dead object.
        AdsManager::OpenNotice = [this](const std::string& title, const std::string&) {
            notices.push_back(title);
        };
        AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr d) { seen.emplace_back(e, d->id); });
    }
    void TearDown() override {
        // The frame after Destroy runs while the hooks are still in place, so an event raised
        // during it still finds a live fixture.
        if (node) platform::Destroy(node);
        RunFrames(1);
        AdsManager::OnAdsEvent.Remove(this);
        AdsManager::OpenNotice = nullptr;
        platform::Log::SetPrinting(true);
    }

    // Call before Build, since activating the node there sets the loads going. A failed ASSERT in
    // here leaves only this helper, not the test that called it.
    void ServeCreatives(const std::string& list = kList) {
        Serve("/data/Ads/house_ads.json", list);
        platform::Bitmap picture(8, 6);
        ASSERT_TRUE(
            platform::ImageCodec::Current()->SavePng(picture, content.path() + "/data/Ads/rain.png").ok());
        ASSERT_TRUE(
            platform::ImageCodec::Current()->SavePng(picture, content.path() + "/data/Ads/daily.png").ok());
    }

    // totalCache is the number of ads of a kind the tests then expect in a queue: Build(2) goes
    // with RewardedLoaded(2) and an interstitial queue of size 2.
    void Build(int totalCache = 1) {
        node = platform::Node::Create("Ads");
        // Kept inactive until the last line, so that the components come alive with listUrl,
        // network, adsConfig and adsItems already set.
        node->SetActive(false);
        node->AddComponent<gc::MainThread>();
        node->AddComponent<WebRequest>();
        house = node->AddComponent<HouseAdNetwork>();
        house->listUrl = server.Url("/data/Ads/house_ads.json");
        admob = node->AddComponent<Ads_Admob>();
        admob->network = house;
        AdsConfig config;
        config.name = "House";
        config.totalCache = totalCache;
        config.delayRequest = 0.05f;
        admob->adsConfig = config;
        manager = node->AddComponent<AdsManager>();
        manager->adsItems.push_back(admob);
        node->SetActive(true);
    }

    bool RewardedLoaded(size_t n = 1) {
        return RunUntil([&] {
            size_t loaded = 0;
            // A queued entry may have no ad yet, hence the null check. Each loaded one adds true,
            // that is 1, to the count.
            for (const auto& r : admob->queueRewarded) loaded += r->ads && r->ads->IsLoaded();
            return loaded >= n;
        });
    }
    // Waits for the front request to be done, whatever its result. That it failed shows
    // afterwards, when the show raises REWARDED_ADS_NOT_AVAILABLE.
    bool RewardedFailed() {
        return RunUntil(
            [&] { return !admob->queueRewarded.empty() && admob->queueRewarded.front()->ads->IsDone(); });
    }
    // Drops the ids so that kind and order can be compared in one go; where ids matter, a test
    // reads seen itself.
    std::vector<ADS_EVENT> Events() const {
        std::vector<ADS_EVENT> out;
        for (const auto& [e, id] : seen) out.push_back(e);
        return out;
    }
};

}  // namespace

TEST_F(HouseAds, ARewardedAdWatchedToTheEndGrantsAndThenCloses) {
    ServeCreatives();
    Build();
    ASSERT_TRUE(RewardedLoaded());
    manager->Rewarded_Show(std::make_shared<AdsData>("WatchAdsReward", "free_diamond"));
    // No frame runs in between, so the overlay must be up by the time Rewarded_Show returns.
    HouseAdOverlay* overlay = HouseAdOverlay::Showing();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->node()->name, "HouseAd");
    EXPECT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_OPEN});

    // The countdown is on screen and counts down in whole seconds.
    std::vector<platform::Text*> texts;
    // The Text pointers belong to the overlay's nodes, so they are read only while it is still
    // showing. The lambda below asks for their text afresh on each call.
    overlay->node()->GetComponentsInChildren(texts);
    auto shows = [&](const std::string& s) {
        for (auto* t : texts)
            if (t->text() == s) return true;
        return false;
    };
    // Which of the two creatives this ad received is left open, so either title will do.
    EXPECT_TRUE(shows("Unlock the rain theme") || shows("Play the daily challenge"));
    EXPECT_TRUE(shows("Reward in 1 s"));
    EXPECT_TRUE(shows("Close"));

    // Nobody calls Close here: the overlay has to go by itself once its second is up.
    ASSERT_TRUE(RunUntil([&] { return HouseAdOverlay::Showing() == nullptr; }));
    // The grant must come before the close, and both after the open.
    EXPECT_EQ(Events(),
              (std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_OPEN, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                                      ADS_EVENT::REWARDED_ADS_CLOSE}));
    for (const auto& [e, id] : seen) EXPECT_EQ(id, "WatchAdsReward");
    EXPECT_TRUE(notices.empty());
}

TEST_F(HouseAds, ClosedEarlyItGrantsNothing) {
    ServeCreatives();
    Build();
    ASSERT_TRUE(RewardedLoaded());
    manager->Rewarded_Show(std::make_shared<AdsData>("AdRewardClick", "free_diamond"));
    ASSERT_NE(HouseAdOverlay::Showing(), nullptr);
    // Long enough to be under way, but the countdown must not have run out, or a SHOW_SUCCESS
    // would join the list below.
    RunFrames(10);
    HouseAdOverlay::Showing()->Close();
    RunFrames(2);
    EXPECT_EQ(HouseAdOverlay::Showing(), nullptr);
    EXPECT_EQ(Events(),
              (std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_OPEN, ADS_EVENT::REWARDED_ADS_CLOSE}));
    // Nothing comes later either.
    RunFrames(90);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(HouseAds, CreativesAreTakenInTurnAndAnInterstitialOpensAndCloses) {
    ServeCreatives();
    Build(2);
    ASSERT_TRUE(RewardedLoaded(2));
    // The size is checked first, so back() is not called on an empty queue.
    ASSERT_TRUE(RunUntil([&] {
        return admob->queueInterstitial.size() == 2 && admob->queueInterstitial.back()->ads->IsLoaded();
    }));
    manager->Interstitial_Show(std::make_shared<AdsData>("Interstitial_Show_ResultScreen", ""));
    ASSERT_NE(HouseAdOverlay::Showing(), nullptr);
    EXPECT_FALSE(HouseAdOverlay::Showing()->rewarded());
    ASSERT_TRUE(RunUntil([&] { return HouseAdOverlay::Showing() == nullptr; }));
    // An interstitial has no success event between the two, unlike a rewarded ad.
    EXPECT_EQ(Events(),
              (std::vector<ADS_EVENT>{ADS_EVENT::INTERSTITIAL_OPEN, ADS_EVENT::INTERSTITIAL_CLOSE}));
}

TEST_F(HouseAds, WhenTheListOrAPictureCannotBeHadTheLoadFailsAndAShowTellsThePlayer) {
    struct Case {
        const char* name;
        // Gets the fixture as an argument because the lambdas in the table capture nothing.
        std::function<void(HouseAds&)> arrange;
    };
    const Case cases[] = {
        {"list missing", [](HouseAds&) {}},
        {"list unreadable",
         [](HouseAds& t) { t.Serve("/data/Ads/house_ads.json", "{\"creatives\": [1, 2"); }},
        {"no usable creative",
         [](HouseAds& t) {
             // Each entry has a flaw of its own: an empty title, a file: address as picture, a
             // path that climbs out with "..", and a length of 9999 seconds.
             t.Serve("/data/Ads/house_ads.json",
                     R"({"creatives": [{"id": "a", "title": "", "picture": "a.png", "seconds": 1},
                                       {"id": "b", "title": "B", "picture": "file:///etc/passwd", "seconds": 1},
                                       {"id": "c", "title": "C", "picture": "../c.png", "seconds": 1},
                                       {"id": "d", "title": "D", "picture": "d.png", "seconds": 9999}]})");
         }},
        {"picture missing",
         [](HouseAds& t) {
             // The list is good this time, but a.png is never put on the server.
             t.Serve("/data/Ads/house_ads.json",
                     R"({"creatives": [{"id": "a", "title": "A", "picture": "a.png", "seconds": 1}]})");
         }},
        {"picture not a picture",
         [](HouseAds& t) {
             t.Serve("/data/Ads/house_ads.json",
                     R"({"creatives": [{"id": "a", "title": "A", "picture": "a.png", "seconds": 1}]})");
             // Here both downloads succeed, and the failure comes only when the bytes are decoded.
             t.Serve("/data/Ads/a.png", "not a png");
         }},
        {"server down", [](HouseAds& t) { t.server.Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the server back after a case that stopped it, so the cases can stand in any
        // order. Build asks for the list's address anew each time, so it must come after this.
        if (!server.running()) {
            ASSERT_TRUE(server.Start().ok());
        }
        // Clears what the case before left behind; a stale a.png, for example, would spoil
        // "picture missing".
        std::filesystem::remove_all(content.path() + "/data");
        seen.clear();
        notices.clear();
        c.arrange(*this);
        Build();
        ASSERT_TRUE(RewardedFailed());
        manager->Rewarded_Show(std::make_shared<AdsData>("ShowAdForContinue", "continue"));
        EXPECT_EQ(HouseAdOverlay::Showing(), nullptr);
        EXPECT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE});
        EXPECT_EQ(notices, std::vector<std::string>{"NOTICE"});
        // Each round builds a node of its own. Setting the pointer to null keeps TearDown from
        // destroying it a second time, while a round that stops at an ASSERT leaves it set for
        // TearDown to clean up.
        platform::Destroy(node);
        node = nullptr;
        RunFrames(1);
    }
}
