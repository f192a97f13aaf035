// How a run ends, in the booted headless game with the built-in songs: the continue screen after a
// miss (its countdown, price, skip, background taps and limits), the free-revive offer on the
// missed tile, rewarded ads through a scripted provider, and the result screen that follows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "content/RemoteConfigService.h"
#include "content/SongDataModel.h"
#include "gameplay/continue/GUIContinue.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/LaneTouch.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileFreeRevive.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "online/APIClient.h"
#include "online/AnalyticBase.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsBase.h"
#include "online/ads/AdsManager.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "session/GameConstant.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/JsonText.h"
#include "support/OfflineGame.h"
#include "support/RenderHarness.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"
#include "ui/SceneConstant.h"
#include "ui/VisualState.h"
#include "ui/result/ResultScreen.h"
#include "ui/widgets/Button.h"

using platform::Node;

namespace {

// A provider that answers show requests at once, as told.
struct ScriptedAds : AdsBase {
    // Reward sends opened, earned and closed; CloseEarly leaves out earned; NotAvailable reports
    // that and shows nothing; Hold stops after opened, and the test closes the ad itself through
    // `held`.
    enum class Rewarded { Reward, CloseEarly, NotAvailable, Hold };
    Rewarded rewarded = Rewarded::Reward;
    int interstitials = 0;
    std::vector<std::string> interstitialIds;
    AdsDataPtr held;  // a rewarded ad still on screen (Hold)

    AdsDataPtr Interstitial_Request() override { return std::make_shared<AdsData>(); }
    AdsDataPtr Rewarded_Request() override { return std::make_shared<AdsData>(); }
    // Opens and closes within the call, so no frames are needed between asking for the ad and its
    // end. The id is kept so that a test can tell who asked for it.
    bool Interstitial_Show(AdsDataPtr request) override {
        ++interstitials;
        interstitialIds.push_back(request->id);
        Interstitial_OnAdOpening(nullptr, {}, ADS_EVENT::INTERSTITIAL_OPEN, request);
        Interstitial_OnAdClosed(nullptr, {}, ADS_EVENT::INTERSTITIAL_CLOSE, request);
        return true;
    }
    // The events are sent before the method returns, so a test can check their effect on the next
    // line. Earned has to come before closed, because a close without a reward counts as an ad
    // that failed.
    bool Rewarded_Show(AdsDataPtr request) override {
        if (rewarded == Rewarded::NotAvailable) {
            Rewarded_OnNotAvailable(nullptr, {}, ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE, request);
            return false;
        }
        // The id, placement and data are copied into the new object because listeners tell their
        // own request from another's by them.
        auto shown = std::make_shared<AdsData>(request->id, request->placement, request->data);
        Rewarded_OnAdOpening(nullptr, {}, ADS_EVENT::REWARDED_ADS_OPEN, shown);
        if (rewarded == Rewarded::Hold) {
            held = shown;
            return true;
        }
        if (rewarded == Rewarded::Reward)
            Rewarded_OnUserEarnedReward(nullptr, {}, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, shown);
        Rewarded_OnAdClosed(nullptr, {}, ADS_EVENT::REWARDED_ADS_CLOSE, shown);
        return true;
    }
};

// Every analytics event as "name key=value key=value".
struct EventTape : AnalyticBase {
    std::vector<std::string> lines;
    std::string id() const override { return "tape"; }
    void LogEvent(const std::string& name, const AnalyticParams& p) override {
        std::string line = name;
        // The parameters are a flat list of key, value, key, value, so {"tab", "challenge"} gives
        // " tab=challenge". Testing i + 1 against the size keeps an empty list or a last key
        // without a value from being read past the end.
        for (size_t i = 0; i + 1 < p.size(); i += 2)
            line += " " + platform::AnalyticsValueText(p[i]) + "=" + platform::AnalyticsValueText(p[i + 1]);
        lines.push_back(line);
    }
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> out;
        // Either the whole line or the name followed by a space has to match; without the space
        // "continue" would also collect the "continue_bg_click" lines.
        for (const auto& l : lines)
            if (l == name || l.rfind(name + " ", 0) == 0) out.push_back(l);
        return out;
    }
};

// A test calls Start to boot the game into the tutorial run, then Release and Miss to reach the
// end of a run. The data folder is optional so that Fresh can replace it within one test.
struct RunEnd : testing::Test {
    std::optional<TempDataDir> dir;
    std::unique_ptr<RenderHarness> h;
    GameScene game;
    ScriptedAds* ads = nullptr;
    EventTape* tape = nullptr;

    // Prepares the device but does not boot the game, because the number of earlier runs has to be
    // stored before the boot and differs from test to test.
    void SetUp() override {
        dir.emplace();
        EnterOfflineGame();
    }
    void TearDown() override {
        // The order matters: the engine goes first, then the scenes it used, and the folder last,
        // so that it still exists while the harness closes and the preferences are reloaded.
        h.reset();
        UnregisterGameScenes();
        platform::PlayerPrefs::Reload();
        LeaveOfflineGame();
        dir.reset();
    }
    // A new device for the next case of a table.
    void Fresh() {
        // The device is left set up but not booted, so the next case must call Start. After the
        // last case the fixture's own TearDown clears this spare device.
        TearDown();
        SetUp();
    }

    // Boots to the tutorial run with the device having started `runsBefore` runs.
    void Start(int runsBefore = 0) {
        // Written before the scene is built so that the boot already finds it. With 0 the key is
        // not written at all, as on a new device.
        if (runsBefore > 0) platform::PlayerPrefs::SetInt(GameConstant::SONG_START_COUNT, runsBefore);
        h = std::make_unique<RenderHarness>(216, 384);
        platform::CurlTransport::Install(h->engine);
        game = BuildGameScene();
        // The scripted provider in place of the game's own.
        Node* adsNode = Node::Create("Ads", game.root);
        ads = adsNode->AddComponent<ScriptedAds>();
        AdsManager* manager = AdsManager::instance;
        // Replacing the list leaves the scripted provider as the only one. Its events must then be
        // connected by hand, or the manager would not hear how an ad ended.
        manager->adsItems = {ads};
        ads->OnAdsEvent.Add(manager,
                            [manager](ADS_EVENT e, AdsDataPtr d) { manager->HandleOnAdsEvent(e, d); });
        tape = adsNode->AddComponent<EventTape>();
        // Added before the first second is run, so the tape also records the events of the boot
        // that follow.
        AnalyticHelper::instance->analytics.push_back(tape);
        h->engine.RunSeconds(1.0f);
        ASSERT_EQ(Screen(), SceneConstant::GamePlay);
    }
    // Home and the first song again, with a fresh play screen.
    void PlayAgain() {
        // Leaving for home first makes the play screen be built anew, which is how a setting
        // changed after the boot comes into effect. The song is copied, so the run does not share
        // its model with the catalogue.
        game.services->GoHome();
        h->engine.RunSeconds(0.6f);
        game.services->PlayGame(std::make_shared<SongDataModel>(game.services->songs().front()),
                                GameMode::Normal, "songlist");
        h->engine.RunSeconds(1.0f);
    }
    // Starts the run by pressing and letting go of the start tile, then gives it 0.3 s to get
    // going. Call it once for each run, before Miss.
    void Release() {
        ASSERT_NE(GamePlayCtrl::instance, nullptr);
        TileStart* start = GamePlayCtrl::instance->tilePool->GetTileStart();
        start->OnTileTap({});
        start->OnTileUp();
        h->engine.RunSeconds(0.3f);
    }
    // The current tile missed, as a touch in a wrong lane does.
    void Miss() {
        GamePlayCtrl* ctrl = GamePlayCtrl::instance;
        // A miss makes sense only while the run is playing. The assertion leaves just this helper
        // when it fails, and the test goes on with a failure noted.
        ASSERT_EQ(ctrl->gameState, GameState::Playing);
        ctrl->OnMissTile(*ctrl->GetTileCurrentHit());
    }
    // A touch on the tile waiting at the hit line.
    void TapCurrentTile() {
        GamePlayCtrl* ctrl = GamePlayCtrl::instance;
        LaneTouch* touch = Gui()->node()->parent()->GetComponentInChildren<LaneTouch>();
        // The lane is read before the press, since a hit moves the current tile on and the release
        // must go to the lane that was pressed.
        const int32_t lane = ctrl->GetTileCurrentHit()->lane;
        touch->Press(lane);
        // A frame between press and release lets the game see the touch held down before it ends.
        h->Frame();
        touch->Release(lane);
        h->Frame();
    }
    void TapBackground() {
        // Sent through the input system like a real pointer, at a corner of the window. No frame
        // is run here, so several taps in a row change a countdown only by what the taps
        // themselves take off.
        for (auto type : {platform::WindowEventType::PointerDown, platform::WindowEventType::PointerUp}) {
            platform::WindowEvent e;
            e.type = type;
            e.x = 8;
            e.y = 8;
            platform::InputSystem::Get().Process(e);
        }
    }
    // Frames until `done` or `seconds` pass.
    template <class F>
    bool RunUntil(F done, float seconds = 10) {
        // The condition is tested before each frame and once more after the last, so one that is
        // already true costs no frame. The default of 10 s is 600 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            h->Frame();
        }
        return done();
    }
    std::string Screen() const { return platform::ScreenManager::Instance()->currentScreen(); }
    // Tests fetch the screen before it is shown and hold on to it, so the search also has to find
    // it while it is hidden.
    GUIContinue* Gui() const {
        return platform::Engine::Current()->root()->GetComponentInChildren<GUIContinue>(true);
    }
    UserDataModel& Profile() { return *game.profile->user_data; }
    // Null when no screen is open or another one is, so tests check it before they read the
    // figures.
    ResultScreen* Result() const {
        auto* c = platform::ScreenManager::Instance()->screenController();
        return c ? dynamic_cast<ResultScreen*>(c) : nullptr;
    }
    // A missing node counts as inactive, so callers need no null test of their own.
    static bool Active(Node* n) { return n && n->activeInHierarchy(); }
    void Keep(const char* name) {
        if (const char* d = std::getenv("TILES_SCREENSHOT_DIR")) {
            // The window is attached only when a picture is wanted, and the device is told to keep
            // the frame before it is drawn; afterwards there would be nothing to save.
            platform::AttachWindow(h->engine, &h->window);
            h->window.device().KeepNextFrame();
            h->Frame();
            ASSERT_TRUE(platform::SaveFramePng(h->window.device(), std::string(d) + "/" + name));
        }
    }
};

TEST_F(RunEnd, ContinueOfferCountsDownWithItsPriceAndSkip) {
    Start();
    // Enough for the first continue at 2 but not for the second at 4: 3 - 2 leaves 1.
    Profile().diamond = 3;
    Release();
    Miss();
    GUIContinue* gui = Gui();
    // 0.98 s and then 0.04 s more stop on either side of the one second delay.
    h->engine.RunSeconds(0.98f);
    EXPECT_FALSE(gui->IsShown());  // a second of real time first
    h->engine.RunSeconds(0.04f);
    ASSERT_TRUE(gui->IsShown());
    EXPECT_EQ(gui->textCountdown->text(), "5");
    EXPECT_TRUE(Active(gui->diamondGroup));
    EXPECT_EQ(gui->textDiamond->text(), "-2");
    EXPECT_FALSE(Active(gui->skipBtn));
    h->engine.RunSeconds(1.4f);
    EXPECT_EQ(gui->textCountdown->text(), "4");
    // The screen has now been up for about 2.42 s, just short of half of its five seconds; the
    // 0.15 s below brings it to about 2.57 s, and the skip button appears.
    h->engine.RunSeconds(1.0f);
    EXPECT_FALSE(Active(gui->skipBtn)) << gui->timer;
    h->engine.RunSeconds(0.15f);  // past half the ring
    EXPECT_TRUE(Active(gui->skipBtn));
    Keep("continue-ring.png");

    gui->diamondGroup->GetComponent<platform::Button>()->Click();
    EXPECT_FALSE(gui->IsShown());
    EXPECT_EQ(Profile().diamond, 1);
    // The event carries the count from before this continue, hence 0. Just over and just under
    // half of five seconds both begin with "2.", so only that much of the time is compared.
    EXPECT_THAT(
        tape->Named("continue"),
        testing::ElementsAre(testing::HasSubstr("continue_count=0 type=diamond score=0 star=0 time=2.")));

    // The run waits for a touch on the missed tile; a second miss then costs 4, more than is left.
    TapCurrentTile();
    EXPECT_EQ(GamePlayCtrl::instance->gameState, GameState::Playing);
    h->engine.RunSeconds(0.2f);
    Miss();
    h->engine.RunSeconds(1.05f);
    ASSERT_TRUE(gui->IsShown());
    // The offer is still made when the price cannot be paid, only without its diamond button. The
    // count stays at 1, since being offered a continue does not use one.
    EXPECT_EQ(gui->Price(), 4);
    EXPECT_FALSE(Active(gui->diamondGroup));
    EXPECT_EQ(game.services->sessionData.continueCount, 1);
}

// With a limit of 2 the third miss ends the run; with -1 there is no limit, and the seventh miss
// is still offered a continue.
TEST_F(RunEnd, ContinueLimitFromTheRemoteConfiguration) {
    struct Case {
        int limit, misses;
        bool lastShown;
        int lastPrice;
    };
    // The price is 2 for each continue so far and the one offered: after two of them 2 * 3 = 6,
    // after six 2 * 7 = 14. It is worked out even when the limit hides the screen.
    for (const Case c : {Case{2, 3, false, 6}, Case{-1, 7, true, 14}}) {
        SCOPED_TRACE(c.limit);
        Start();
        // The tutorial's play screen was built before this change, so PlayAgain has to make a new
        // one that takes up the limit.
        RemoteConfigService::Instance->remoteConfig.maxContinueCount = c.limit;
        PlayAgain();
        // Plenty for the longest case, whose six continues cost 2 + 4 + 6 + 8 + 10 + 12 = 42.
        Profile().diamond = 1000;
        Release();
        GUIContinue* gui = Gui();
        EXPECT_EQ(gui->maxContinueCount, c.limit);
        for (int m = 1; m <= c.misses; ++m) {
            Miss();
            h->engine.RunSeconds(1.05f);
            // The last miss is not continued, so that the checks after the loop see the state it
            // leaves behind.
            if (m < c.misses) {
                ASSERT_TRUE(gui->IsShown()) << m;
                gui->ContinueWithDiamond();
                h->engine.RunSeconds(0.5f);
                TapCurrentTile();
                h->engine.RunSeconds(0.2f);
            }
        }
        EXPECT_EQ(gui->IsShown(), c.lastShown);
        EXPECT_EQ(gui->Price(), c.lastPrice);
        if (!c.lastShown) {
            EXPECT_TRUE(gui->isFinished);
            h->engine.RunSeconds(1.0f);
            EXPECT_EQ(Screen(), SceneConstant::Result);
        }
        Fresh();
    }
}

TEST_F(RunEnd, BackgroundTapsTakeASecondEachAndTheLastEndsTheRun) {
    Start();
    Release();
    Miss();
    GUIContinue* gui = Gui();
    ASSERT_TRUE(RunUntil([&] { return gui->IsShown(); }));
    // Steps of a sixtieth from 5 reach 4.2 after 48 frames; the extra 0.0001 takes up the rounding
    // of floats, which could otherwise cost one more frame and shift the figures below.
    ASSERT_TRUE(RunUntil([&] { return gui->timer <= 4.2001f; }));
    // Three taps with no frame between them take exactly three seconds: 4.2 becomes 1.2.
    for (int i = 0; i < 3; ++i) TapBackground();
    EXPECT_NEAR(gui->timer, 1.2f, 1e-3);
    TapBackground();
    EXPECT_NEAR(gui->timer, 0.2f, 1e-3);
    EXPECT_FALSE(gui->isFinished);
    // Only 0.2 s is left, so this tap takes the timer to zero and not below it, and that ends the
    // run.
    TapBackground();
    EXPECT_TRUE(gui->isFinished);
    std::vector<std::string> times;
    // Each event reports the time left after its tap, so the last one says 0 and not -0.8.
    for (const auto& line : tape->Named("continue_bg_click"))
        times.push_back(line.substr(line.rfind("time=")));
    EXPECT_THAT(times, testing::ElementsAre("time=3.2", "time=2.2", "time=1.2", "time=0.2", "time=0"));
    h->engine.RunSeconds(1.0f);
    EXPECT_EQ(Screen(), SceneConstant::Result);
}

TEST_F(RunEnd, ARunOutCountdownWaitsAtZeroForATap) {
    Start();
    Release();
    Miss();
    // One second of delay and five of countdown are over by then, which leaves about six seconds
    // in which the screen has to stay open at zero.
    h->engine.RunSeconds(12.0f);
    GUIContinue* gui = Gui();
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_TRUE(gui->IsShown());
    EXPECT_EQ(gui->textCountdown->text(), "0");
    EXPECT_FLOAT_EQ(gui->imageFill->fillAmount(), 0);
    TapBackground();
    h->engine.RunSeconds(1.0f);
    EXPECT_EQ(Screen(), SceneConstant::Result);
}

// Only the earned event continues the run. An ad closed early and one that is not available both
// leave the offer open with its countdown running.
TEST_F(RunEnd, RewardedAdContinuesOnlyWhenTheRewardIsEarned) {
    struct Case {
        ScriptedAds::Rewarded answer;
        bool continued;
    };
    for (const Case c :
         {Case{ScriptedAds::Rewarded::Reward, true}, Case{ScriptedAds::Rewarded::CloseEarly, false},
          Case{ScriptedAds::Rewarded::NotAvailable, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        Start();
        ads->rewarded = c.answer;
        Release();
        Miss();
        GUIContinue* gui = Gui();
        ASSERT_TRUE(RunUntil([&] { return gui->IsShown(); }));
        // The provider answers within this call, so the checks follow without a frame in between.
        gui->ShowAdForContinue();
        EXPECT_EQ(gui->IsShown(), !c.continued);
        EXPECT_EQ(gui->isCountdown, !c.continued);  // a failed ad lets the countdown go on
        EXPECT_EQ(tape->Named("continue").size(), c.continued ? 1u : 0u);
        // The click is recorded once in each case, before it is known whether there is an ad to
        // show.
        EXPECT_THAT(tape->Named("rewarded_ads_click"),
                    testing::ElementsAre("rewarded_ads_click placement=continue"));
        Fresh();
    }
}

TEST_F(RunEnd, TheCountdownFreezesWhileTheAdShowsAndIgnoresOtherRequests) {
    Start();
    // The ad opens and stays open, so the screen gets neither a reward nor a close until the test
    // sends one.
    ads->rewarded = ScriptedAds::Rewarded::Hold;
    Release();
    Miss();
    GUIContinue* gui = Gui();
    ASSERT_TRUE(RunUntil([&] { return gui->IsShown(); }));
    gui->ShowAdForContinue();
    const float frozen = gui->timer;
    h->engine.RunSeconds(2.0f);
    EXPECT_FLOAT_EQ(gui->timer, frozen);
    // A reward for somebody else's request is not this screen's.
    AdsManager::instance->HandleOnAdsEvent(
        ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
        std::make_shared<AdsData>("AdRewardDiamond", "free_diamond_result"));
    EXPECT_TRUE(gui->IsShown());
    // Closed without a reward: the countdown goes on from where it froze, so half a second later
    // it is 0.5 lower and the two seconds under the ad are not counted.
    ads->Rewarded_OnAdClosed(nullptr, {}, ADS_EVENT::REWARDED_ADS_CLOSE, ads->held);
    EXPECT_TRUE(gui->isCountdown);
    h->engine.RunSeconds(0.5f);
    EXPECT_NEAR(gui->timer, frozen - 0.5f, 0.02f);
}

TEST_F(RunEnd, FreeReviveIsOfferedFromTheSecondRunStartedOnTheDevice) {
    struct Case {
        int runsBefore;
        bool offered;
    };
    // With nothing stored this is the device's first run and gets no free revive, although the
    // profile holds two; with one run stored it is the second.
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.runsBefore);
        Start(c.runsBefore);
        Profile().total_free_revive = 2;
        Release();
        TileData* missed = GamePlayCtrl::instance->GetTileCurrentHit();
        // Noted before the miss, so that the offer is compared with the place where the tile was
        // missed.
        const platform::Vec3 at = missed->node()->position();
        Miss();
        // Longer than the one second delay of the continue screen, so by now exactly one of the
        // two offers has to be showing.
        h->engine.RunSeconds(1.2f);
        auto* revive = GamePlayCtrl::instance->tileFreeRevive;
        EXPECT_EQ(revive->IsShown(), c.offered);
        EXPECT_EQ(Gui()->IsShown(), !c.offered);
        if (c.offered) {
            EXPECT_FLOAT_EQ(revive->posTile.x, at.x);
            // The offer sits 2.4 units above the tile.
            EXPECT_FLOAT_EQ(revive->posTile.y, at.y + 2.4f);
            EXPECT_GT(revive->fill, 0);
            Keep("free-revive.png");
            TapCurrentTile();
            EXPECT_FALSE(revive->IsShown());
            // Touching the missed tile spends one of the two revives and puts the run back into
            // play.
            EXPECT_EQ(Profile().total_free_revive, 1);
            EXPECT_EQ(tape->Named("free_revive_click").size(), 1u);
            EXPECT_EQ(GamePlayCtrl::instance->gameState, GameState::Playing);
            // Twice the delay of the continue screen, to show that the revive cancelled that offer
            // and did not just put it off.
            h->engine.RunSeconds(2.0f);
            EXPECT_FALSE(Gui()->IsShown());
        }
        Fresh();
    }
}

TEST_F(RunEnd, AnUnusedFreeReviveHandsOverToTheContinueScreenAtOnce) {
    Start(1);
    Release();
    Miss();
    auto* revive = GamePlayCtrl::instance->tileFreeRevive;
    h->engine.RunSeconds(1.0f);
    TapBackground();  // a touch beside the tile takes a second off
    h->Frame();
    // One second has passed and the tap took another: 5 - 1 - 1 = 3. The fill has then gone two
    // fifths of the way round, 360 * 2 / 5 = 144.
    EXPECT_NEAR(revive->timer, 3.0f, 0.05f);
    EXPECT_NEAR(revive->fill, 144.0f, 4.0f);
    // About three seconds are left, so 3.2 s is just enough for the offer to run out by itself.
    ASSERT_TRUE(RunUntil([&] { return !revive->IsShown(); }, 3.2f));
    EXPECT_TRUE(Gui()->IsShown());  // no second of delay this time
    // An offer that ran out costs nothing: the revive is kept and no continue is counted.
    EXPECT_EQ(Profile().total_free_revive, 1);
    EXPECT_EQ(game.services->sessionData.continueCount, 0);
}

TEST_F(RunEnd, AChallengeRunEndsOnItsFirstMiss) {
    Start();
    game.services->GoHome();
    h->engine.RunSeconds(0.6f);
    game.services->PlayChallengeMode(49);
    h->engine.RunSeconds(1.0f);
    // The score server on this machine takes the run's score.
    platform::ContentServer scores{dir->path()};
    // The handler fills `posted` while the test's loop reads it, so both take this lock.
    std::mutex m;
    std::string posted;
    scores.Handle("POST", "/addme", [&](const platform::ContentServer::Request& r) {
        std::lock_guard lock(m);
        auto it = r.params.find("data");
        posted = it == r.params.end() ? "" : it->second;
        return platform::ContentServer::Response{200, "{}"};
    });
    ASSERT_TRUE(scores.Start().ok());
    // The address is changed before the network is allowed again, so that the score can go only to
    // the server of this test.
    APIClient::instance->url = scores.Url() + "/";
    platform::Http::SetForcedOffline(false);
    game.services->sessionData.score = 77;
    Release();
    Miss();
    // Checked without running a frame: the run is over at once, with no delay and no offer to
    // continue.
    EXPECT_TRUE(Gui()->isFinished);
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::Result);
    EXPECT_FALSE(Active(Result()->replay));
    // Frames here pass much faster than real time, while the post needs real time to arrive, so
    // each try sleeps a millisecond. The lock is taken after the sleep so that the handler is not
    // held up.
    ASSERT_TRUE(RunUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(m);
        return !posted.empty();
    }));
    EXPECT_EQ(testjson::Parse(posted)["score"], 77);
    // Back offline before the result screen is left, so the rest of the test makes no requests.
    platform::Http::SetForcedOffline(true);
    Result()->GoHome();
    EXPECT_THAT(tape->Named("menu_click"), testing::ElementsAre("menu_click tab=challenge placement=result"));
    h->engine.RunSeconds(1.0f);
    EXPECT_EQ(Screen(), SceneConstant::Songlist);
}

TEST_F(RunEnd, ResultFiguresBonusesAndTheAdOffer) {
    struct Case {
        int bonus, tiles;
        const char *earned, *offered;
    };
    // The run pays its bonus and one diamond for every full hundred tiles: 2 + 120 / 100 = 3, and
    // 7 + 350 / 100 = 10. The ad offers 5 where the run earned 3, and the same 10 where it earned
    // 10.
    for (const Case c : {Case{2, 120, "+3", "+5"}, Case{7, 350, "+10", "+10"}}) {
        SCOPED_TRACE(c.tiles);
        Start();
        // Read before the run is finished, because finishing it pays the diamonds.
        const int32_t diamonds = Profile().diamond;
        SessionGameData& run = game.services->sessionData;
        run.diamondCollected = c.bonus;
        run.totalTile = c.tiles;
        run.score = c.tiles;
        game.services->FinishGame();
        h->engine.RunSeconds(1.5f);
        ResultScreen* result = Result();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->diamondUI->text(), c.earned);
        EXPECT_EQ(result->doubleDiamondText->text(), c.offered);
        EXPECT_EQ(result->scoreUI->text(), std::to_string(c.tiles));
        EXPECT_EQ(Profile().diamond, diamonds + c.bonus + c.tiles / 100);
        EXPECT_EQ(Profile().exp, c.tiles);
        Fresh();
    }
}

TEST_F(RunEnd, NewBestOnlyWhenTheStoredBestIsBeaten) {
    struct Case {
        int stored;  // -1: never finished
        const char* text;
    };
    // The run scores 100 each time. Without a stored score there is nothing to beat, 99 is beaten,
    // and an equal 100 is not, so only the middle case is a new best.
    for (const Case c : {Case{-1, "BEST"}, Case{99, "NEW BEST"}, Case{100, "BEST"}}) {
        SCOPED_TRACE(c.stored);
        Start();
        SessionGameData& run = game.services->sessionData;
        if (c.stored >= 0) Profile().UpdateSongPlayed(run.SongId(), c.stored, 1, 10);
        run.score = 100;
        run.star = 3;
        run.totalTile = 100;
        game.services->FinishGame();
        h->engine.RunSeconds(1.5f);
        ASSERT_NE(Result(), nullptr);
        EXPECT_EQ(Result()->bestText->text(), c.text);
        EXPECT_EQ(Result()->newBest->state, std::string(c.text) == "NEW BEST" ? 1 : 0);
        // The stored score is 100 in all three cases, whether it was set for the first time,
        // raised or left as it was.
        EXPECT_EQ(Profile().GetSongPlayed(run.SongId())->score, 100);
        if (c.stored == 99) Keep("result-new-best.png");
        Fresh();
    }
}

TEST_F(RunEnd, TheRunIsAppliedOnceAndEachAdRewardAddsItsDiamonds) {
    Start();
    SessionGameData& run = game.services->sessionData;
    // 250 tiles pay 2 diamonds and the 3 collected make 5; the ad offer is 5 as well, so each
    // payment below can be counted in fives.
    run.totalTile = 250;
    run.diamondCollected = 3;
    const int32_t diamonds = Profile().diamond;
    game.services->FinishGame();
    h->engine.RunSeconds(1.5f);
    ResultScreen* result = Result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Profile().diamond, diamonds + 5);
    // Filled again, or the run sent to its end a second time: nothing more is paid.
    result->UpdateState();
    game.services->FinishGame();
    h->engine.RunSeconds(1.5f);
    EXPECT_EQ(Profile().diamond, diamonds + 5);
    EXPECT_EQ(Profile().exp, 250);
    EXPECT_EQ(game.services->totalSongPlay, 1);
    EXPECT_EQ(tape->Named("song_end").size(), 1u);

    // The scripted provider grants the reward by default, and within the call, so the second five
    // is there on the next line.
    Result()->AdRewardDiamond();
    EXPECT_EQ(Profile().diamond, diamonds + 10);
    EXPECT_THAT(tape->Named("free_diamond_click"), testing::ElementsAre("free_diamond_click diamond=5"));
    // A reward that belongs to the continue screen's request must not be paid out here. The ad
    // closed early below must not pay either, and the last check covers both.
    AdsManager::instance->HandleOnAdsEvent(ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                                           std::make_shared<AdsData>("ShowAdForContinue", "continue"));
    ads->rewarded = ScriptedAds::Rewarded::CloseEarly;
    Result()->AdRewardDiamond();
    EXPECT_EQ(Profile().diamond, diamonds + 10);
}

// The run being played counts as started, so the ad comes when one earlier run is stored and not
// on a new device.
TEST_F(RunEnd, InterstitialFromTheSecondStartedRun) {
    for (int runsBefore : {0, 1}) {
        SCOPED_TRACE(runsBefore);
        Start(runsBefore);
        // FinishGame alone would end a run that was never started, and the ad depends on how many
        // were.
        Release();  // this run's start
        game.services->FinishGame();
        h->engine.RunSeconds(1.5f);
        ASSERT_EQ(Screen(), SceneConstant::Result);
        if (runsBefore == 0)
            EXPECT_EQ(ads->interstitials, 0);
        else
            EXPECT_THAT(ads->interstitialIds, testing::ElementsAre("Interstitial_Show_ResultScreen"));
        Fresh();
    }
}

TEST_F(RunEnd, ReplayStartsTheSongAgainFromTheResult) {
    Start();
    game.services->sessionData.score = 42;
    game.services->FinishGame();
    h->engine.RunSeconds(1.5f);
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(Active(Result()->replay));
    Result()->Replay();
    Result()->Replay();  // a second tap while leaving does nothing
    // One event for two calls shows that the second was ignored and did not start the song twice.
    EXPECT_EQ(tape->Named("replay_click").size(), 1u);
    h->engine.RunSeconds(1.5f);
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    // The new run records that it was started from the result screen, and it plays the same song
    // as before.
    EXPECT_EQ(game.services->sessionData.placement, "result");
    EXPECT_EQ(game.services->sessionData.SongId(), 49);
}

}  // namespace

namespace {

TEST_F(RunEnd, AScriptedRunContinuesTwiceGivesUpAndTheStoredProfileHoldsIt) {
    Start();
    // Taken before the script so that the stored total can be worked out from it at the end.
    const int32_t diamonds = Profile().diamond;
    // One continue is paid with diamonds and one with an ad, so both kinds must show up in the
    // events; the third miss is given up, which leads to the result screen.
    auto steps = ParseGameScript(R"(
        demo 4
        miss
        continue-diamonds
        demo 3
        miss
        continue-ad
        demo 3
        miss
        give-up
        wait Result 5
        expect-text BEST
    )");
    ASSERT_TRUE(steps) << steps.error();
    GameScript script(std::move(*steps), {}, false);
    // Two minutes of game time at most, so a step that never completes ends in a failed check and
    // not in a hang.
    for (int i = 0; i < 60 * 120; ++i) {
        h->Frame();
        if (!script.AfterFrame()) break;
    }
    ASSERT_EQ(script.failure(), "") << "state " << static_cast<int>(GamePlayCtrl::instance->gameState)
                                    << " shown " << Gui()->IsShown() << " revive "
                                    << GamePlayCtrl::instance->tileFreeRevive->IsShown() << " count "
                                    << game.services->sessionData.continueCount;
    ASSERT_NE(Result(), nullptr);
    EXPECT_THAT(Result()->tapTimingUI->text(), testing::HasSubstr(" ms"));  // how the demo's taps came
    const SessionGameData& run = game.services->sessionData;
    EXPECT_EQ(run.continueCount, 2);
    EXPECT_GT(run.totalTile, 10);
    EXPECT_THAT(tape->Named("continue"),
                testing::ElementsAre(testing::HasSubstr("type=diamond"), testing::HasSubstr("type=ads")));

    // Saved as going to the background saves it, and read back by the command line tool.
    h->engine.SetApplicationPaused(true);
    h->Frame();
    const TilesRun dump = RunTiles("profile dump " + platform::Storage::PathOf("USERDATA_PROFILE"));
    ASSERT_EQ(dump.code, 0) << dump.err;
    const auto stored = testjson::Parse(dump.out);
    // The first continue cost 2 diamonds and the second, by ad, cost none; what was collected on
    // the way is added.
    EXPECT_EQ(stored["diamond"], diamonds - 2 + run.diamondCollected);
    // The profile was new, so its experience and its tile total both equal the tiles of this one
    // run.
    EXPECT_EQ(stored["exp"], run.totalTile);
    EXPECT_EQ(stored["total_tile"], run.totalTile);
    // Two continues still make one run, so the song has a single entry with the final score.
    ASSERT_EQ(stored["song_data"].size(), 1u);
    EXPECT_EQ(stored["song_data"][0]["id"], 49);
    EXPECT_EQ(stored["song_data"][0]["score"], run.score);
}

}  // namespace
