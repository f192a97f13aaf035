// Rewarded ads in the booted game: the watch-ads popup and the reward buttons against the house ads
// of the built content on a local content server, or the scripted network where a test needs many
// ads quickly. TILES_SCREENSHOT_DIR keeps frames of the popup and of a house ad mid-countdown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "online/ads/Ads_Admob.h"
#include "online/ads/HouseAdOverlay.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/input/AttachWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/Canvas.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Screen.h"
#include "platform/render/Text.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/ServedGame.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/ads/ItemWatchAds.h"
#include "ui/ads/RewardAdClick.h"
#include "ui/ads/WatchAdsPopup.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

namespace {

struct AdsInGame : ServedGame {
    int profileChanges = 0;

    AdsInGame() : ServedGame(540, 960) {}
    void SetUp() override {
        ServedGame::SetUp();
        GameServices::OnGameProfileChange.Add(this, [this] { ++profileChanges; });
    }
    void TearDown() override {
        GameServices::OnGameProfileChange.Remove(this);
        ServedGame::TearDown();
    }
    Ads_Admob* Provider() { return static_cast<Ads_Admob*>(AdsManager::instance->adsItems.at(0)); }
    bool RewardedReady(size_t n) {
        return RunUntil([&] {
            size_t loaded = 0;
            for (const auto& r : Provider()->queueRewarded) loaded += r->ads && r->ads->IsLoaded();
            return loaded >= n;
        });
    }
    int Diamonds() { return UserDataHelper::instance->user_data->diamond; }
    bool Booted() {
        return RunUntil([] { return GameServices::instance && GameServices::instance->isInitialized; });
    }
    bool PopupOpen(const std::string& name) {
        const auto& open = Tiny::PopupController::instance->currentPopups();
        return std::find(open.begin(), open.end(), name) != open.end();
    }
};

TEST_F(AdsInGame, TheWatchAdsPopupGrantsFiveDiamondsForAWatchedAdAndCloses) {
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(RewardedReady(2));
    const int before = Diamonds();
    Tiny::PopupController::instance->Popup(Tiny::PopupNames::WatchAds);
    EXPECT_EQ(Run("wait WatchAds 2\nwait-seconds 0.5\nexpect-text to earn 5 diamonds for free!\n"), "");
    Keep("watch-ads-popup.png");

    // Closed early: nothing, and the popup stays for another try.
    EXPECT_EQ(Run("tap-text Watch\nwait HouseAd 2\nwait-seconds 1\nad-close\n"), "");
    EXPECT_EQ(Diamonds(), before);
    EXPECT_TRUE(PopupOpen(Tiny::PopupNames::WatchAds));

    // Watched to the end: five diamonds, the listeners told, the popup gone.
    profileChanges = 0;
    EXPECT_EQ(Run("tap-text Watch\nwait HouseAd 2\nwait-seconds 2\nexpect-text Reward in\n"), "");
    Keep("house-ad-countdown.png");
    // A tap where the popup's button lies lands on the ad, not on the popup under it.
    std::vector<std::string> clicks;
    AdsManager::OnAdsEvent.Add(&clicks, [&](ADS_EVENT e, AdsDataPtr) { clicks.push_back(ToString(e)); });
    EXPECT_EQ(Run("tap 540 640\n"), "");
    EXPECT_TRUE(clicks.empty()) << clicks.front();
    AdsManager::OnAdsEvent.Remove(&clicks);
    EXPECT_EQ(Run("ad-watch\n"), "");
    EXPECT_EQ(Diamonds(), before + 5);
    EXPECT_GE(profileChanges, 1);
    RunUntil([&] { return !PopupOpen(Tiny::PopupNames::WatchAds); }, 60);
    EXPECT_FALSE(PopupOpen(Tiny::PopupNames::WatchAds));
}

TEST_F(AdsInGame, NoCreativeListMeansANoticeAndTheGameGoesOn) {
    server.AddFault({.path = "/data/Ads/", .status = 404});
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(RunUntil([&] {
        return !Provider()->queueRewarded.empty() && Provider()->queueRewarded.front()->ads->IsDone();
    }));
    const int before = Diamonds();
    Tiny::PopupController::instance->Popup(Tiny::PopupNames::WatchAds);
    // A real tap on the popup's button (the same point the ad covers in the test above).
    EXPECT_EQ(Run("wait WatchAds 2\nwait-seconds 0.5\ntap 540 640\n"), "");
    EXPECT_EQ(HouseAdOverlay::Showing(), nullptr);
    // The notice is the confirm popup, with its one button.
    EXPECT_TRUE(PopupOpen(Tiny::PopupNames::Confirm));
    EXPECT_EQ(Run("expect-text Ads not available now!\ntap-text Ok\nwait-seconds 0.5\n"), "");
    EXPECT_FALSE(PopupOpen(Tiny::PopupNames::Confirm));
    EXPECT_EQ(Diamonds(), before);
    EXPECT_TRUE(PopupOpen(Tiny::PopupNames::WatchAds));
    // The game runs on: the popup closes and the run goes on.
    EXPECT_EQ(Run("tap-text X\nwait-seconds 1\n"), "");
    EXPECT_FALSE(PopupOpen(Tiny::PopupNames::WatchAds));
}

TEST_F(AdsInGame, ServerDownMeansANoticeToo) {
    ASSERT_TRUE(Booted());
    server.Stop();
    ASSERT_TRUE(RunUntil([&] {
        return !Provider()->queueRewarded.empty() && Provider()->queueRewarded.front()->ads->IsDone();
    }));
    Tiny::PopupController::instance->Popup(Tiny::PopupNames::WatchAds);
    EXPECT_EQ(Run("wait WatchAds 2\ntap-text Watch\nexpect-text Ads not available now!\n"), "");
    EXPECT_EQ(HouseAdOverlay::Showing(), nullptr);
}

// Several reward components on screen at once, each answered only for its own requests.
TEST_F(AdsInGame, ARewardReachesOnlyTheComponentThatAskedForIt) {
    platform::ScriptedAdNetwork network;
    Provider()->network = &network;  // before the first top-up pass
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(RewardedReady(2));

    platform::Node* panel = platform::Node::Create("RewardPanel");
    panel->AddComponent<platform::Canvas>()->sortingOrder = 100;
    auto button = [&](AdRewardType type) {
        platform::Button* b = uikit::MakeButton(panel, "Free", {0, 0}, {200, 100}, uikit::kAccent);
        auto* reward = b->node()->AddComponent<RewardAdClick>();
        reward->adRewardType = type;
        return reward;
    };
    RewardAdClick* first = button(AdRewardType::Diamond);
    button(AdRewardType::Diamond);  // a second button of the same kind
    RewardAdClick* life = button(AdRewardType::Life);
    ItemWatchAds* row = ItemWatchAds::BuildRow(panel, {900, 180});
    Frame();

    const int start = Diamonds();
    first->node()->GetComponent<platform::Button>()->Click();
    EXPECT_EQ(Diamonds(), start + 5);  // once, not once per button
    row->WatchAdsReward();
    EXPECT_EQ(Diamonds(), start + 10);  // the buttons ignore the row's reward

    ASSERT_TRUE(RewardedReady(1));
    profileChanges = 0;
    life->AdRewardClick();
    EXPECT_EQ(Diamonds(), start + 10);
    EXPECT_EQ(profileChanges, 1);

    // Closed early or not shown at all: nothing for anyone.
    ASSERT_TRUE(RewardedReady(2));
    network.shows = {platform::ScriptedAdNetwork::ShowOutcome::CloseEarly,
                     platform::ScriptedAdNetwork::ShowOutcome::FailToShow};
    first->AdRewardClick();
    row->WatchAdsReward();
    EXPECT_EQ(Diamonds(), start + 10);

    // A reward reported after the ad closed still reaches the asker.
    ASSERT_TRUE(RewardedReady(1));
    network.shows = {platform::ScriptedAdNetwork::ShowOutcome::RewardAfterClose};
    row->WatchAdsReward();
    EXPECT_EQ(Diamonds(), start + 15);

    // Only the Diamond buttons report the click.
    auto text = platform::File::ReadAll(events->path());
    const std::string log = text ? *text : std::string();
    size_t clicks = 0;
    for (size_t p = 0; (p = log.find("\"free_diamond_click\"", p)) != std::string::npos; ++p) ++clicks;
    EXPECT_EQ(clicks, 2u);
    platform::Destroy(panel);
}

TEST_F(AdsInGame, APopupOpenedTwiceGrantsOncePerWatchedAd) {
    platform::ScriptedAdNetwork network;
    Provider()->network = &network;
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(RewardedReady(1));
    auto* popups = Tiny::PopupController::instance;
    popups->Popup(Tiny::PopupNames::WatchAds);
    EXPECT_EQ(Run("wait WatchAds 2\n"), "");
    popups->Close(false);
    popups->Popup(Tiny::PopupNames::WatchAds);
    EXPECT_EQ(Run("wait WatchAds 2\n"), "");
    const int before = Diamonds();
    EXPECT_EQ(Run("tap-text Watch\n"), "");
    EXPECT_EQ(Diamonds(), before + 5);
}

}  // namespace
