/*
 * Drives the popup controller through whole open and close cycles on a running engine and checks
 * the popup stack, the order of controller callbacks, animation timing, toasts, scene controllers
 * and the back key. Templates registered under "Popups/" build small popups whose root carries a
 * journalling controller, and each callback adds a line to a list owned by the fixture. Time moves
 * only when a test runs frames, at 60 a second, so durations are checked as frame counts. Popup
 * templates are unregistered after each test, while tests that register a scene directly
 * unregister it themselves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Templates.h"
#include "platform/input/InputSystem.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "support/ScreenScenes.h"
#include "ui/BotToTopAnimation.h"
#include "ui/Controller.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/ZoomAnimation.h"

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;
using Tiny::PopupController;

namespace {

struct Calls {
    std::vector<std::string> lines;
};

// Stands in for a real popup or scene controller and records its callbacks in order. The calls
// pointer must be set right after the component is added, because every callback writes through it
// without a null check.
class JournalPopup : public Tiny::Controller {
public:
    Calls* calls = nullptr;
    void OnActived(const std::any& data) override { Write("OnActived", data); }
    void OnShown(const std::any& data) override { Write("OnShown", data); }
    void OnHidden() override { calls->lines.push_back("OnHidden"); }
    void OnDeactived() override { calls->lines.push_back("OnDeactived"); }

private:
    void Write(const char* what, const std::any& data) {
        // The pointer form of any_cast gives null for empty data or another type instead of
        // throwing. Popup(name, 1) is therefore journalled as "OnActived 1", and Popup(name) as
        // plain "OnActived".
        const int* n = std::any_cast<int>(&data);
        calls->lines.push_back(std::string(what) + (n ? " " + std::to_string(*n) : ""));
    }
};

enum class Anim { None, Zoom, BotToTop };

struct PopupTest : testing::Test {
    Engine engine;
    Calls calls;
    PopupController* popups = nullptr;
    std::vector<std::string> templates;

    void SetUp() override {
        popups = Node::Create("PopupController")->AddComponent<PopupController>();
        engine.RunFrames(1);
    }
    void TearDown() override {
        // The registered builders capture this fixture, so none may stay registered once the
        // fixture is gone.
        for (const auto& t : templates) Templates::Unregister(t);
    }

    // "Popups/<name>": a background and a panel, each with its own opacity, as popups are drawn.
    void AddPopup(const std::string& name, Anim anim = Anim::None) {
        templates.push_back("Popups/" + name);
        // The builder runs when the popup is first opened, after AddPopup has returned, so name
        // and anim are captured by value.
        Templates::Register("Popups/" + name, [this, name, anim](Node* parent) {
            Node* root = Node::Create(name, parent);
            root->AddComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);
            Node* bg = Node::Create("Background", root);
            bg->AddComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);
            auto* bgGroup = bg->AddComponent<CanvasGroup>();
            // Neither this opacity nor the panel's 0.9 is 1, so an animation that ended at full
            // opacity instead of the template's own value would be noticed.
            bgGroup->SetAlpha(0.6f);
            Node* panel = Node::Create("Panel", root);
            panel->AddComponent<RectTransform>()->SetSize(800, 600);
            panel->localPosition = {0, 40, 0};
            auto* panelGroup = panel->AddComponent<CanvasGroup>();
            panelGroup->SetAlpha(0.9f);
            auto* c = root->AddComponent<JournalPopup>();
            c->calls = &calls;
            if (anim == Anim::Zoom) {
                auto* a = root->AddComponent<Tiny::ZoomAnimation>();
                a->Background = bgGroup;
                a->Panel = panelGroup;
            } else if (anim == Anim::BotToTop) {
                auto* a = root->AddComponent<Tiny::BotToTopAnimation>();
                a->Background = bgGroup;
                a->Panel = panelGroup;
            }
            return root;
        });
    }
    // Looks the popup up by object name under the controller's root, whether it is open or closed,
    // since closed popups stay there inactive. The popup must have been opened once. The downcast
    // is valid because AddPopup puts a JournalPopup on each root.
    JournalPopup* Open(const std::string& name) {
        return static_cast<JournalPopup*>(popups->_root->Find(name)->GetComponent<Tiny::Controller>());
    }
};

TEST_F(PopupTest, FirstOpenBuildsThePopupAndLaterOpensReuseIt) {
    AddPopup(Tiny::PopupNames::WatchAds);
    LogCapture log;
    popups->Popup(Tiny::PopupNames::WatchAds, 1);
    JournalPopup* first = Open("WatchAds");
    popups->Close(false);
    popups->Popup(Tiny::PopupNames::WatchAds, 2);
    // The first open goes through the template and the second finds the object already built, so
    // each writes a different log line.
    EXPECT_THAT(log.Texts(LogLevel::Debug),
                ElementsAre("new popup: Popups/WatchAds", "load popup: WatchAds"));
    EXPECT_EQ(Open("WatchAds"), first);
    EXPECT_EQ(popups->_root->childCount(), 1u);
    EXPECT_TRUE(first->node()->activeSelf());
    EXPECT_THAT(calls.lines, ElementsAre("OnActived 1", "OnShown 1", "OnHidden", "OnDeactived", "OnActived 2",
                                         "OnShown 2"));
}

TEST_F(PopupTest, MissingTemplateIsLoggedAndNothingOpens) {
    LogCapture log;
    popups->Popup("Nope");
    EXPECT_THAT(log.Texts(LogLevel::Warning),
                ElementsAre("Cannot load popup: Popups/Nope", "cannot load new popup!"));
    EXPECT_THAT(popups->currentPopups(), IsEmpty());
    EXPECT_EQ(popups->Current(), "Empty");
}

TEST_F(PopupTest, StackAndCurrent) {
    AddPopup(Tiny::PopupNames::SongList);
    AddPopup(Tiny::PopupNames::Rating);
    EXPECT_EQ(popups->Current(), "Empty");
    popups->Popup(Tiny::PopupNames::SongList);
    popups->Popup(Tiny::PopupNames::Rating);
    popups->Popup(Tiny::PopupNames::Rating);  // twice: two entries, one object
    EXPECT_THAT(popups->currentPopups(), ElementsAre("SongList", "Rating", "Rating"));
    EXPECT_EQ(popups->Current(), "Rating");
    EXPECT_EQ(popups->_root->childCount(), 2u);
    popups->forceCloseAllPopups();
    EXPECT_THAT(popups->currentPopups(), IsEmpty());
    // Closing everything empties the stack but keeps the objects: the popup is still found under
    // the root, only inactive.
    EXPECT_FALSE(Open("SongList")->node()->activeSelf());
    bool ran = false;
    popups->Close(true, [&] { ran = true; });  // nothing open: only the callback
    EXPECT_TRUE(ran);
}

// A close with its animation finishes when the animation ends; without, at once.
TEST_F(PopupTest, CloseCallbackWaitsForTheAnimation) {
    struct Case {
        Anim anim;
        bool animate;
        // Zero means that the close must be complete when Close returns, with no frame run. The 15
        // frames of the zoom are 0.25 s and the 30 of the rise are 0.5 s.
        int framesBeforeDone;  // at 60 fps
    };
    for (Case c : {Case{Anim::Zoom, true, 15}, Case{Anim::BotToTop, true, 30}, Case{Anim::Zoom, false, 0},
                   Case{Anim::None, true, 0}}) {
        // AddPopup adds one template per pass, so the names run P0, P1, P2, P3 and no case reuses
        // the popup of an earlier one.
        const std::string name = "P" + std::to_string(templates.size());
        AddPopup(name, c.anim);
        popups->Popup(name);
        // Longer than either opening animation, so the close starts from a popup that is fully
        // shown. Clearing the journal afterwards leaves only the closing callbacks to compare.
        engine.RunFrames(40);
        calls.lines.clear();
        bool done = false;
        popups->Close(c.animate, [&] { done = true; });
        if (c.framesBeforeDone > 0) {
            // Stops one frame short, at 14 or 29, where the popup must still be active and the
            // callback not yet run. The next frame must finish both.
            engine.RunFrames(c.framesBeforeDone - 1);
            EXPECT_FALSE(done) << name;
            EXPECT_TRUE(Open(name)->node()->activeSelf()) << name;
            engine.RunFrames(1);
        }
        EXPECT_TRUE(done) << name;
        EXPECT_FALSE(Open(name)->node()->activeSelf()) << name;
        EXPECT_THAT(calls.lines, ElementsAre("OnHidden", "OnDeactived")) << name;
    }
}

TEST_F(PopupTest, AnimationsEndWhereTheTemplateLeftThePanel) {
    AddPopup("Zoom", Anim::Zoom);
    AddPopup("Rise", Anim::BotToTop);
    popups->Popup("Zoom", 1);
    popups->Popup("Rise", 2);
    Node* zoomPanel = Open("Zoom")->node()->Find("Panel");
    Node* risePanel = Open("Rise")->node()->Find("Panel");
    EXPECT_EQ(zoomPanel->localScale.x, 0.0f);
    // The rise starts 1000 below the template's y of 40, at -960, and has to come back to exactly
    // 40.
    EXPECT_FLOAT_EQ(risePanel->localPosition.y, 40 - 1000);
    EXPECT_THAT(calls.lines, ElementsAre("OnActived 1", "OnActived 2"));  // shown only after the animation
    engine.RunFrames(30);
    EXPECT_THAT(calls.lines, ElementsAre("OnActived 1", "OnActived 2", "OnShown 1", "OnShown 2"));
    EXPECT_EQ(zoomPanel->localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(zoomPanel->GetComponent<CanvasGroup>()->alpha(), 0.9f);
    EXPECT_FLOAT_EQ(Open("Zoom")->node()->Find("Background")->GetComponent<CanvasGroup>()->alpha(), 0.6f);
    EXPECT_FLOAT_EQ(risePanel->localPosition.y, 40);

    // Only the top of the stack closes, which is Rise; Zoom stays open beneath it.
    popups->Close(true);
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(risePanel->localPosition.y, 40 - 5000);
    // Shown again from the remembered place, not from where the hide left it.
    popups->Popup("Rise");
    // Had the hidden position been taken as the resting place, this would be -4960 - 1000 = -5960
    // instead of -960.
    EXPECT_FLOAT_EQ(risePanel->localPosition.y, 40 - 1000);
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(risePanel->localPosition.y, 40);
}

TEST_F(PopupTest, PopupAnimationsRunWhileTheGameIsPaused) {
    AddPopup("Zoom", Anim::Zoom);
    Time::timeScale = 0;
    popups->Popup("Zoom");
    engine.RunFrames(15);
    // The time scale is static and not part of the fixture, so it is put back before the test
    // ends.
    Time::timeScale = 1;
    EXPECT_THAT(calls.lines, ElementsAre("OnActived", "OnShown"));
}

TEST_F(PopupTest, ToastWhileOneShowsIsDroppedAndTheFirstLasts1Point3Seconds) {
    popups->Toast("Saved");
    engine.RunFrames(30);
    popups->Toast("Again");
    // The second toast neither replaces the text nor restarts the clock. A restart at frame 30
    // would keep the toast up until frame 108, while the checks below expect it gone at frame 78.
    EXPECT_EQ(popups->_toastText->text(), "Saved");
    EXPECT_TRUE(popups->toastShowing());
    engine.RunFrames(47);  // 1.3 s = 78 frames from the first
    EXPECT_TRUE(popups->toastShowing());
    EXPECT_GT(popups->_toast->alpha(), 0.0f);
    engine.RunFrames(1);
    EXPECT_FALSE(popups->toastShowing());
    popups->Toast("Later");
    EXPECT_EQ(popups->_toastText->text(), "Later");
    EXPECT_TRUE(popups->toastShowing());
}

TEST_F(PopupTest, ToastWithoutPanelIsIgnored) {
    // With no toast panel, Toast must do nothing, and the following frame must cope with the null
    // as well.
    popups->_toast = nullptr;
    popups->Toast("Nothing");
    engine.RunFrames(1);
    EXPECT_FALSE(popups->toastShowing());
}

TEST_F(PopupTest, SceneControllerBecomesCurrentWhenItsSceneLoads) {
    Journal journal;
    ScreenScenes scenes{journal};
    Scenes::Register("Shop", [this](Node* parent) {
        Node* root = Node::Create("Shop", parent);
        root->AddComponent<JournalPopup>()->calls = &calls;
        return root;
    });
    Scenes::Load("Shop");
    // Nobody called Popup here: the scene's controller becomes current through the load alone and
    // gets its callbacks without data.
    EXPECT_EQ(popups->Current(), "Shop");
    EXPECT_THAT(calls.lines, ElementsAre("OnActived", "OnShown"));
    // The controller survives the load; the scene's controller goes with its scene.
    calls.lines.clear();
    scenes.Add("Plain");
    popups->Scene("Plain");
    // The old controller is told during the Scene call itself, before any frame has run.
    EXPECT_THAT(calls.lines, ElementsAre("OnHidden", "OnDeactived"));
    engine.RunFrames(1);
    EXPECT_EQ(PopupController::Instance(), popups);
    EXPECT_EQ(popups->Current(), "Empty");
    // The fixture's list holds popup templates only, so a scene whose builder captures the fixture
    // has to be removed by hand.
    Scenes::Unregister("Shop");
}

TEST_F(PopupTest, SceneControllerDestroyedWithItsSceneIsForgotten) {
    Scenes::Register("Shop", [this](Node* parent) {
        Node* root = Node::Create("Shop", parent);
        root->AddComponent<JournalPopup>()->calls = &calls;
        return root;
    });
    Node* shop = Scenes::Build("Shop");
    EXPECT_EQ(popups->Current(), "Shop");
    // The scene's root is destroyed directly, without going through the popup controller, which
    // must still not keep reporting the dead controller as current.
    Destroy(shop);
    engine.RunFrames(1);
    EXPECT_EQ(popups->Current(), "Empty");
    Scenes::Unregister("Shop");
}

// A song's leaderboard button inside the song-list popup: the popup slides away first, then the
// screen changes with the song as its data.
TEST_F(PopupTest, ScreenChangeAfterTheAnimatedClose) {
    Journal journal;
    ScreenScenes scenes{journal};
    scenes.Add(SceneConstant::Songlist);
    scenes.Add(SceneConstant::LeaderboardEachSong);
    Node::Create("ScreenManager")->AddComponent<ScreenManager>();
    auto* transition = Node::Create("ScreenTransition")->AddComponent<ScreenTransition>();
    transition->ChangeScreen(SceneConstant::Songlist, false);
    // The popup "SongList" and the screen "Songlist" differ only in the case of one letter, and
    // the checks below use both.
    AddPopup(Tiny::PopupNames::SongList, Anim::BotToTop);
    popups->Popup(Tiny::PopupNames::SongList);
    engine.RunFrames(30);
    journal.Take();

    popups->Close(true,
                  [&] { transition->ChangeScreen(SceneConstant::LeaderboardEachSong, false, nullptr, 26); });
    // The slide takes 30 frames. At 29 the screen must be unchanged and the popup still active;
    // the last frame hides the popup and runs the callback that changes the screen.
    engine.RunFrames(29);
    EXPECT_EQ(transition->currentScene, "Songlist");
    EXPECT_TRUE(Open("SongList")->node()->activeSelf());
    engine.RunFrames(1);
    EXPECT_EQ(transition->currentScene, "LeaderboardEachSong");
    EXPECT_FALSE(Open("SongList")->node()->activeSelf());
    EXPECT_THAT(journal.Take(), testing::Contains("LeaderboardEachSong.OnSet 26"));
}

// The back key closes the game's own top popup first, then reaches the screen manager.
TEST_F(PopupTest, BackKeyClosesTheTopPopupBeforeTheScreen) {
    HeadlessWindow window;
    engine.GetSystem<InputSystem>().SetWindow(&window);
    Journal journal;
    ScreenScenes scenes{journal};
    scenes.Add("Songlist");
    scenes.Add("Leaderboard");
    auto* manager = Node::Create("ScreenManager")->AddComponent<ScreenManager>();
    manager->Screen("Songlist");
    manager->Screen("Leaderboard");
    AddPopup(Tiny::PopupNames::Setting);
    popups->Popup(Tiny::PopupNames::Setting);
    Open("Setting")->doAnimation = false;

    // Each key press gets its own frame. The first Escape is used up by the popup and leaves the
    // screen alone; the second finds no popup and goes back one screen.
    window.PressKey(Key::Escape);
    engine.RunFrames(1);
    EXPECT_THAT(popups->currentPopups(), IsEmpty());
    EXPECT_EQ(manager->currentScreen(), "Leaderboard");
    window.PressKey(Key::Escape);
    engine.RunFrames(1);
    EXPECT_EQ(manager->currentScreen(), "Songlist");
    // The window is a local that is destroyed before the fixture's engine, so the input system
    // must let go of it first.
    engine.GetSystem<InputSystem>().SetWindow(nullptr);
}

}  // namespace
