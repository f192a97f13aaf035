// The booted game on the headless renderer, offline with the built-in songs: the first start plays
// the tutorial song, a missed run ends on the result screen and comes back to the song list, and the
// next start opens at the list. TILES_SCREENSHOT_DIR keeps the frames as PNG files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "app/InitGameManager.h"
#include "gameplay/loading/LoadSongFileCtrl.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/OfflineGame.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"
#include "ui/SceneConstant.h"
#include "ui/widgets/Button.h"

using platform::Node;

namespace {

// The active button whose label reads `text`, anywhere in the scene.
// The button a player could press under a text reading `text` (not one in a hidden tab's list).
platform::Button* ButtonShowing(const std::string& text) {
    std::vector<platform::Text*> texts;
    platform::Engine::Current()->root()->GetComponentsInChildren(texts);
    for (platform::Text* t : texts) {
        if (t->text() != text) continue;
        for (Node* n = t->node(); n; n = n->parent())
            if (auto* b = n->GetComponent<platform::Button>()) {
                if (b->isActiveAndEnabled() && b->IsInteractable()) return b;
                break;
            }
    }
    return nullptr;
}

struct Boot : testing::Test {
    TempDataDir dir;
    std::unique_ptr<RenderHarness> h;
    GameScene game;

    void SetUp() override { EnterOfflineGame(); }
    void TearDown() override {
        Stop();
        LeaveOfflineGame();
    }
    void Start(int width = 270, int height = 480) {
        h = std::make_unique<RenderHarness>(width, height);
        platform::CurlTransport::Install(h->engine);  // cached files come through file:// requests
        game = BuildGameScene();
    }
    void Stop() {
        if (!h) return;
        h.reset();  // the engine takes the scene with it
        UnregisterGameScenes();
        platform::PlayerPrefs::Reload();
    }
    std::string Screen() const { return platform::ScreenManager::Instance()->currentScreen(); }
    void Keep(const char* name) {
        if (const char* d = std::getenv("TILES_SCREENSHOT_DIR")) {
            ASSERT_TRUE(platform::SaveFramePng(h->window.device(), std::string(d) + "/" + name));
        }
    }
};

TEST_F(Boot, FirstStartPlaysTheTutorialThenTheListOpens) {
    Start();
    h->Frame();
    EXPECT_TRUE(game.manager->loadingShown());
    Keep("boot-1-loading.png");
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_EQ(game.services->sessionData.placement, "tutorial");
    EXPECT_FALSE(game.manager->loadingShown());
    // The tutorial song's files are built in: copied to the cache and loaded without a network.
    h->engine.RunSeconds(1.0f);
    ASSERT_NE(GamePlayCtrl::instance, nullptr);
    EXPECT_EQ(CurrentSongLoader(), nullptr);  // done and hidden
    ASSERT_NE(GamePlayCtrl::instance->tilePool->GetTileStart(), nullptr);
    Keep("boot-2-tutorial.png");

    // Released start tile, then no taps: the first tile goes by, the continue screen counts down to
    // 0 and waits; skipping it ends the run on the result screen.
    TileStart* start = GamePlayCtrl::instance->tilePool->GetTileStart();
    start->OnTileTap({});
    start->OnTileUp();
    h->engine.RunSeconds(12.0f);
    ASSERT_EQ(Screen(), SceneConstant::GamePlay);
    platform::Button* skip = ButtonShowing("No, thanks");
    ASSERT_NE(skip, nullptr);
    skip->Click();
    h->engine.RunSeconds(1.0f);
    ASSERT_EQ(Screen(), SceneConstant::Result);
    EXPECT_EQ(game.services->totalSongPlay, 1);
    Keep("boot-3-result.png");
    platform::Button* back = ButtonShowing("Songlist");
    ASSERT_NE(back, nullptr);
    back->Click();
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::Songlist);

    Stop();
    Start();
    h->engine.RunSeconds(1.0f);
    EXPECT_EQ(Screen(), SceneConstant::Songlist);
    EXPECT_EQ(game.services->sessionData.song, nullptr);
    Keep("boot-4-songlist.png");

    // A row starts its song.
    const std::string second = game.services->songs().at(1).songName.get();
    platform::Button* row = ButtonShowing(second);
    ASSERT_NE(row, nullptr) << second;
    row->Click();
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_EQ(game.services->sessionData.SongName(), second);
    EXPECT_EQ(game.services->sessionData.placement, "songlist");
}

TEST_F(Boot, OfflineSongWithoutFilesShowsTheErrorPanelAndBackGoesToTheList) {
    Start();
    h->engine.RunSeconds(1.0f);  // the tutorial
    game.services->GoHome();
    h->engine.RunSeconds(0.5f);
    game.services->catalogue.embedData.clear();
    game.services->catalogue.embedInfoMapper.clear();
    game.services->PlayChallengeMode(26);  // not cached, not built in, and no network
    h->engine.RunSeconds(1.0f);
    LoadSongFileCtrl* loader = CurrentSongLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->errorShown());
    EXPECT_EQ(loader->errorText->text(), LoadSongFileCtrl::kDownloadFailedText);
    h->Frame();
    Keep("boot-5-error.png");
    ButtonShowing("Retry")->Click();  // still offline: the panel comes back
    h->engine.RunSeconds(0.5f);
    EXPECT_TRUE(CurrentSongLoader()->errorShown());
    ButtonShowing("Back")->Click();
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::Songlist);
}

// Runs a script to its end on the booted game; the step lines and the failure come back.
struct ScriptRun {
    std::vector<std::string> lines;
    std::string failure;
};

ScriptRun RunScript(platform::Engine& engine, const std::string& text, int maxFrames = 60 * 120) {
    auto steps = ParseGameScript(text);
    EXPECT_TRUE(steps) << steps.error();
    ScriptRun run;
    if (!steps) return run;
    GameScript script(std::move(*steps),
                      {nullptr, nullptr, [&](const std::string& l) { run.lines.push_back(l); }}, true);
    for (int i = 0; i < maxFrames && !engine.quitRequested(); ++i) {
        engine.Frame();
        if (!script.AfterFrame()) break;
    }
    run.failure = script.failure();
    return run;
}

TEST_F(Boot, ScriptedSessionPlaysMissesAndComesBack) {
    Start(216, 384);  // small frames: this one plays for a while
    ScriptRun run = RunScript(h->engine, R"(
        # the tutorial, played well, then one wrong tap
        wait GamePlay
        demo 6
        miss
        give-up
        wait Result 5
        expect-text Twinkle
        tap-text Songlist
        wait Songlist
        play-song 148
        wait GamePlay 2
        quit
    )");
    EXPECT_EQ(run.failure, "");
    ASSERT_EQ(run.lines.size(), 11u);
    EXPECT_EQ(
        run.lines[0],
        R"({"step":1,"command":"wait GamePlay","ok":true,"screen":"GamePlay","popups":[],"diamond":10,"exp":0})");
    EXPECT_THAT(run.lines[4], testing::HasSubstr(R"("screen":"Result")"));
    EXPECT_GT(game.profile->user_data->exp, 0);  // the tiles of the demo
    EXPECT_EQ(game.services->sessionData.SongId(), 148);
    EXPECT_TRUE(h->engine.quitRequested());
}

TEST_F(Boot, ScriptFailuresNameTheStep) {
    Start(216, 384);
    struct Case {
        std::string script, failure;
    };
    const std::vector<Case> cases = {
        {"wait GamePlay\nwait Result 1\n", "step 2: waited 1 s for Result, still GamePlay"},
        {"tap-text Nowhere\n", "step 1: no visible button shows \"Nowhere\" on GamePlay"},
        {"play-song 999999\n", "step 1: no song with id 999999"},
        {"leaderboard song 999999\n", "step 1: no song with id 999999"},
    };
    h->engine.RunSeconds(1.0f);
    for (const Case& c : cases) EXPECT_EQ(RunScript(h->engine, c.script).failure, c.failure) << c.script;
    auto bad = ParseGameScript("wait GamePlay\n  jump 3\n");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "line 2: unknown command \"jump\"");
    EXPECT_EQ(ParseGameScript("leaderboard weekly\n").error(), "line 1: leaderboard global|friends|song ID");
    EXPECT_EQ(ParseGameScript("wait-login soon\n").error(), "line 1: wait-login [SECONDS]");
}

}  // namespace
