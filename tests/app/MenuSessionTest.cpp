// The booted game's menu: the bars over the song list, hidden while a song plays, the settings
// popup from its button, and a confirm popup, driven as a player or a script would.
// TILES_SCREENSHOT_DIR keeps the frames as PNG files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "online/MessageHelper.h"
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
#include "session/ProfileSync.h"
#include "session/UserDataHelper.h"
#include "support/OfflineGame.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"
#include "ui/MenuScreen.h"
#include "ui/PopupController.h"
#include "ui/SceneConstant.h"
#include "ui/VisualState.h"
#include "ui/menu/MenuBottom.h"

using platform::Node;

namespace {

// SetUp leaves each test on the song list of a device that has finished one run. The harness is
// held by pointer so that it can be made after the offline settings and destroyed before they are
// lifted.
struct MenuSession : testing::Test {
    TempDataDir dir;
    std::unique_ptr<RenderHarness> h;
    GameScene game;
    std::unique_ptr<platform::LogCapture> bootLog;

    void SetUp() override {
        EnterOfflineGame();
        h = std::make_unique<RenderHarness>(540, 960);
        MessageHelper::ResetForTesting();
        // The capture starts before the scene is built, because the messages the tests count are
        // logged while the game boots.
        bootLog = std::make_unique<platform::LogCapture>();
        platform::CurlTransport::Install(h->engine);
        game = BuildGameScene();
        // A first start opens the tutorial and not the song list, so the run is ended and left for
        // home; each wait gives the screen change time to finish.
        h->engine.RunSeconds(1.0f);  // the tutorial of a first start, ended on the result screen
        game.services->FinishGame();
        h->engine.RunSeconds(0.5f);
        game.services->GoHome();
        h->engine.RunSeconds(0.5f);
    }
    void TearDown() override {
        // The harness goes first, while the scenes and offline settings it ran with still stand.
        // The data folder is a member and is removed only after this method.
        h.reset();
        UnregisterGameScenes();
        platform::PlayerPrefs::Reload();
        LeaveOfflineGame();
    }
    platform::ScreenManager& Manager() const { return *platform::ScreenManager::Instance(); }
    MenuScreen& Menu() const { return *dynamic_cast<MenuScreen*>(Manager().menuController()); }
    void Keep(const char* name) {
        // Does nothing unless the variable is set, so ordinary runs write no files. A frame is
        // drawn first so that the picture shows the latest state.
        if (const char* d = std::getenv("TILES_SCREENSHOT_DIR")) {
            h->Frame();
            ASSERT_TRUE(platform::SaveFramePng(h->window.device(), std::string(d) + "/" + name));
        }
    }
    // Looks from the engine's root, so the texts of the menu bars count as well as those of the
    // open screen. The whole text has to be equal, not just a part of it.
    bool Showing(const std::string& text) const {
        std::vector<platform::Text*> texts;
        platform::Engine::Current()->root()->GetComponentsInChildren(texts);
        for (platform::Text* t : texts)
            if (t->text() == text) return true;
        return false;
    }
    // Runs a script to its end and returns its failure text, which is empty when every step
    // passed; a parse error is reported and returned as "unparsed".
    std::string RunScript(const std::string& text) {
        auto steps = ParseGameScript(text);
        EXPECT_TRUE(steps) << steps.error();
        // An EXPECT lets the method go on, so it must leave here before the missing steps are
        // dereferenced.
        if (!steps) return "unparsed";
        GameScript script(std::move(*steps), {}, false);
        // At most 1800 frames, 30 s of game time, so that a script that never finishes cannot hang
        // the test.
        for (int i = 0; i < 60 * 30; ++i) {
            h->engine.Frame();
            if (!script.AfterFrame()) break;
        }
        return script.failure();
    }
};

TEST_F(MenuSession, BarsOverTheSongListAndHiddenDuringPlay) {
    ASSERT_EQ(Manager().currentScreen(), SceneConstant::Songlist);
    EXPECT_TRUE(MenuScreen::loaded);
    EXPECT_EQ(bootLog->Count("Error while register FirebaseMessaging events: "), 1u)
        << "no push service here";
    EXPECT_TRUE(Manager().menuShown());
    EXPECT_TRUE(Menu().menuBot->node()->activeInHierarchy());
    // State 1 marks the tab that is open and 0 one that is not, as the tab changes below show.
    EXPECT_EQ(Menu().menuBot->songlistVS->state, 1);
    EXPECT_TRUE(Showing("LV. 1"));
    EXPECT_TRUE(Showing(std::to_string(game.profile->user_data->diamond)));
    Keep("menu-1-songlist.png");

    EXPECT_EQ(RunScript("menu-tab challenge\nwait Challenge 2\n"), "");
    EXPECT_FALSE(Menu().menuBot->node()->activeInHierarchy()) << "no bottom bar on the challenge";
    EXPECT_EQ(RunScript("back\nwait Songlist 2\n"), "");
    EXPECT_EQ(RunScript("menu-tab leaderboard\nwait Leaderboard 1\n"), "");
    EXPECT_TRUE(Menu().menuBot->node()->activeInHierarchy());
    // The leaderboard lights the challenge tab and not one of its own.
    EXPECT_EQ(Menu().menuBot->songlistVS->state, 0);
    EXPECT_EQ(Menu().menuBot->challengeVS->state, 1);
    EXPECT_EQ(RunScript("menu-tab songlist\nwait Songlist 1\n"), "");
    EXPECT_EQ(Menu().menuBot->songlistVS->state, 1);
    // One case each for no tab, an unknown tab and one tab too many; all three get the same usage
    // message.
    for (const char* bad : {"menu-tab\n", "menu-tab shop\n", "menu-tab songlist challenge\n"})
        EXPECT_EQ(ParseGameScript(bad).error(), "line 1: menu-tab songlist|challenge|leaderboard") << bad;
    EXPECT_EQ(ParseGameScript("open-settings now\n").error(), "line 1: open-settings takes no arguments");
    // Steps are counted from 1, one for each line: the first menu-tab passes on the song list, and
    // the fifth step, the same command, is refused because a song is playing.
    EXPECT_EQ(
        RunScript("menu-tab songlist\nplay-song 148\nwait GamePlay 2\nwait-seconds 0.5\nmenu-tab songlist\n"),
        "step 5: the menu is not shown on GamePlay");
    EXPECT_FALSE(Manager().menuShown());
}

TEST_F(MenuSession, SettingsPopupFromTheMenuButton) {
    // The version is joined to the script by the compiler as neighbouring string literals, so
    // TILES_VERSION has to be a quoted literal.
    EXPECT_EQ(RunScript("open-settings\nwait Setting 1\nwait-seconds 0.4\nexpect-text v" TILES_VERSION "\n"),
              "");
    Keep("menu-2-settings.png");
    EXPECT_EQ(RunScript("tap-text Close\nwait-seconds 0.4\n"), "");
    EXPECT_TRUE(Tiny::PopupController::instance->currentPopups().empty());
}

TEST_F(MenuSession, ConfirmPopupOverTheMenu) {
    // A list and not a single flag, so that a callback that ran twice or not at all would also
    // fail the comparison at the end.
    std::vector<bool> answers;
    ProfileSync::showConfirm(
        "Cloud save", "A newer copy of your progress is in the cloud. Use it on this device?",
        [&answers](bool v) { answers.push_back(v); }, true);
    EXPECT_EQ(RunScript("wait Confirm 1\nwait-seconds 0.4\n"), "");
    Keep("menu-3-confirm.png");
    EXPECT_EQ(RunScript("tap-text Yes\nwait-seconds 0.4\n"), "");
    EXPECT_EQ(answers, std::vector<bool>{true});
}

}  // namespace
