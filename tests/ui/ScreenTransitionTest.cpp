/*
 * Checks how a screen change runs through the transition overlay: fade in, ask the screen manager
 * for the screen once the overlay is opaque, report completion, fade out. The fixture registers
 * scenes that write their callbacks to a journal, and collects scene-change events in a list.
 * Tests step the engine by exact frame counts and compare the overlay, the manager's current
 * screen and the transition's own remembered screen. Refused, interrupted and failed changes are
 * covered too, and in those the completion callback must not run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/CanvasGroup.h"
#include "platform/screens/ScreenManager.h"
#include "support/ScreenScenes.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// 60 frames a second: 12 frames are one 0.2 s fade.
struct ScreenTransitionTest : testing::Test {
    Engine engine;
    // Declared before the scenes, which are built from it, since members are initialised in
    // declaration order.
    Journal journal;
    ScreenScenes scenes{journal};
    ScreenManager* manager = nullptr;
    ScreenTransition* transition = nullptr;
    std::vector<std::string> sceneChanges;

    void SetUp() override {
        for (const char* n : {SceneConstant::Songlist, SceneConstant::GamePlay, SceneConstant::Result})
            scenes.Add(n);
        manager = Node::Create("ScreenManager")->AddComponent<ScreenManager>();
        transition = Node::Create("ScreenTransition")->AddComponent<ScreenTransition>();
        // The event is static and outlives the fixture. The handler is registered under this as
        // its key, so TearDown can remove it before the list it writes to is destroyed.
        ScreenTransition::OnSceneChange.Add(this,
                                            [this](const std::string& n) { sceneChanges.push_back(n); });
    }
    void TearDown() override { ScreenTransition::OnSceneChange.Remove(this); }
    float Overlay() const { return transition->transitionGroup->alpha(); }
    // Checked apart from the opacity, because an overlay that is fully clear but still active
    // could go on catching pointers.
    bool OverlayUp() const { return transition->transitionGroup->node()->activeSelf(); }
};

TEST_F(ScreenTransitionTest, SmoothChangeFadesInChangesThenFadesOut) {
    int completes = 0;
    transition->ChangeScreen(
        SceneConstant::GamePlay, true, [&] { ++completes; }, 5);
    EXPECT_TRUE(OverlayUp());
    // One frame short of the 0.2 s fade. With an out-quad ease the overlay is at 1 - (1/12) *
    // (1/12), about 0.993, so it is nearly opaque and nothing may have changed yet.
    engine.RunFrames(11);
    EXPECT_GT(Overlay(), 0.9f);
    EXPECT_LT(Overlay(), 1.0f);
    EXPECT_EQ(manager->currentScreen(), "");
    EXPECT_EQ(completes, 0);
    EXPECT_THAT(sceneChanges, IsEmpty());

    engine.RunFrames(1);  // 0.2 s: opaque, the screen is requested and active
    EXPECT_EQ(manager->currentScreen(), "GamePlay");
    EXPECT_EQ(transition->currentScene, "GamePlay");
    // Completion is reported at the midpoint, when the new screen is active, and not at the end of
    // the fade out. The same count is checked again after the overlay has cleared.
    EXPECT_EQ(completes, 1);
    EXPECT_THAT(sceneChanges, ElementsAre("GamePlay"));
    EXPECT_THAT(journal.Take(), ElementsAre("GamePlay.OnSet 5", "GamePlay.OnShow", "GamePlay.OnFocus 1"));

    engine.RunFrames(11);
    EXPECT_GT(Overlay(), 0.0f);
    EXPECT_TRUE(OverlayUp());
    engine.RunFrames(1);  // 0.4 s: clear again and out of the way of pointers
    EXPECT_EQ(Overlay(), 0.0f);
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(completes, 1);
}

TEST_F(ScreenTransitionTest, PlainChangeIsImmediate) {
    bool done = false;
    transition->ChangeScreen(SceneConstant::Songlist, false, [&] { done = true; });
    // No frame has been run, so the callback and the change must both have happened inside
    // ChangeScreen.
    EXPECT_TRUE(done);
    EXPECT_EQ(transition->currentScene, "Songlist");
    EXPECT_EQ(manager->currentScreen(), "Songlist");
    EXPECT_FALSE(OverlayUp());
}

TEST_F(ScreenTransitionTest, ChangeToTheCurrentScreenIsRefused) {
    transition->ChangeScreen(SceneConstant::Result, false);
    journal.Take();
    sceneChanges.clear();
    for (bool smooth : {false, true}) {
        LogCapture log;
        bool done = false;
        transition->ChangeScreen(SceneConstant::Result, smooth, [&] { done = true; });
        // Longer than a full fade in and out of 0.4 s, so a refused change that still did
        // something late would be caught.
        engine.RunSeconds(0.5f);
        EXPECT_THAT(log.Texts(LogLevel::Warning), ElementsAre("Scene is ready")) << smooth;
        EXPECT_FALSE(done);
        EXPECT_FALSE(OverlayUp());
        EXPECT_THAT(journal.Take(), IsEmpty());
        EXPECT_THAT(sceneChanges, IsEmpty());
    }
}

TEST_F(ScreenTransitionTest, SmoothChangeDuringAnotherFadeInDropsTheFirst) {
    int firstDone = 0, secondDone = 0;
    transition->ChangeScreen(SceneConstant::GamePlay, true, [&] { ++firstDone; });
    // Halfway in, the overlay is at about 0.75. The second change must carry on from there, as
    // starting again from clear would flash the old screen.
    engine.RunFrames(6);
    const float halfway = Overlay();
    transition->ChangeScreen(SceneConstant::Result, true, [&] { ++secondDone; });
    engine.RunFrames(1);
    EXPECT_GE(Overlay(), halfway);  // goes on from where it was
    engine.RunSeconds(1.0f);
    // The first change was dropped before its overlay turned opaque, so its screen was never even
    // built and its callback never runs.
    EXPECT_EQ(scenes.builds["GamePlay"], 0);
    EXPECT_EQ(scenes.builds["Result"], 1);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(transition->currentScene, "Result");
    EXPECT_THAT(sceneChanges, ElementsAre("Result"));
    EXPECT_FALSE(OverlayUp());
}

TEST_F(ScreenTransitionTest, ScreenThatCannotBeShownLiftsTheOverlayAgain) {
    // Gives the failed change a screen to stay on, so the checks can tell "kept" from "empty".
    transition->ChangeScreen(SceneConstant::Songlist, false);
    LogCapture log;
    bool done = false;
    transition->ChangeScreen("Nowhere", true, [&] { done = true; });
    // Covers both halves of the fade. The failure shows up only at the opaque midpoint, and the
    // overlay must still fade out afterwards instead of covering the old screen.
    engine.RunSeconds(0.5f);
    EXPECT_FALSE(done);
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(transition->currentScene, "Songlist");
    EXPECT_EQ(manager->currentScreen(), "Songlist");
    EXPECT_TRUE(log.Contains("Cannot change to screen 'Nowhere'"));
}

TEST_F(ScreenTransitionTest, PopupAndMenuCallsGoToTheManager) {
    scenes.Add(SceneConstant::Menu);
    scenes.Add(SceneConstant::PopUpChallenge);
    manager->LoadMenu(SceneConstant::Menu);
    transition->ChangeScreen(SceneConstant::Songlist, false);
    transition->HideMenu();
    EXPECT_FALSE(manager->menuShown());
    transition->ShowMenu();
    EXPECT_TRUE(manager->menuShown());
    // Discards what the earlier calls recorded, so the next check sees only the popup's callbacks.
    journal.Take();
    transition->OpenPopUp(SceneConstant::PopUpChallenge, 42);
    EXPECT_THAT(manager->popupNames(), ElementsAre("PopUpChallenge"));
    EXPECT_THAT(journal.Take(), testing::Contains("PopUpChallenge.OnSet 42"));
    transition->ClosePopUp();
    EXPECT_THAT(manager->popupNames(), IsEmpty());
    // Popups and their closing leave the remembered screen alone.
    EXPECT_EQ(transition->currentScene, "Songlist");
}

// A change asked for while the game is paused (time scale 0) still happens: the fade keeps real time.
TEST_F(ScreenTransitionTest, FadeRunsInRealTime) {
    Time::timeScale = 0;
    transition->ChangeScreen(SceneConstant::GamePlay, true);
    // Twelve frames are the whole fade in. If the fade followed the time scale, it would never
    // leave its start and the screen would not change.
    engine.RunFrames(12);
    EXPECT_EQ(manager->currentScreen(), "GamePlay");
    Time::timeScale = 1;
}

}  // namespace
