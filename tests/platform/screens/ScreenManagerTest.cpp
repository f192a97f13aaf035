/*
 * Drives a ScreenManager inside an Engine and checks it mainly through the journal, where the
 * scenes' controllers write their OnSet, OnShow, OnFocus and OnHide calls in order. Journal::Take
 * hands over the lines written since the last Take, so a test calls it once to discard its
 * preparation and again to check the step it is about. Screen, PopUp and Close do their main work
 * during the call, while node removal, fades and key input are checked after engine.RunFrames. The
 * last two tests need no manager: they cover a lone controller and Scenes::Load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/screens/ScreenManager.h"
#include "support/ScreenScenes.h"

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A text field being edited: it keeps the keys, Escape included.
struct TextField : Component, ITextInputHandler {
    // Keys in the order they arrived; BackKeyRouting reads this to prove that Escape ended up here
    // and not at the manager.
    std::vector<Key> keys;
    void OnTextInput(std::string_view) override {}
    void OnKeyDown(Key key) override { keys.push_back(key); }
    void OnDeselect() override {}
};

// Member order matters: the engine exists before SetUp creates a node, and scenes is built on the
// journal declared above it. Destruction runs in reverse, so the journal outlives the scenes that
// refer to it.
struct ScreenManagerTest : testing::Test {
    Engine engine;
    Journal journal;
    ScreenScenes scenes{journal};
    ScreenManager* manager = nullptr;

    // Scenes are added by name before the manager exists, so each later Screen, PopUp or LoadMenu
    // call finds its name known. Adding "Loading" does not show it; that takes loadingSceneName.
    void SetUp() override {
        for (const char* n : {"A", "B", "C", "Pop", "Pop2", "Menu", "Loading"}) scenes.Add(n);
        manager = Node::Create("ScreenManager")->AddComponent<ScreenManager>();
    }
    // The cast is unchecked, so call this only while the current screen's controller is a
    // JournalScreen.
    JournalScreen* Controller() const { return static_cast<JournalScreen*>(manager->screenController()); }
};

TEST_F(ScreenManagerTest, ScreenIsBuiltWhenEnteredAndTornDownWhenLeft) {
    std::vector<std::string> active, inactive;
    // Both callbacks belong to this visit of A: the first runs before Screen returns, the second
    // when A is left, here by Screen("B").
    ASSERT_TRUE(manager->Screen(
        "A", 7, [&](ScreenController& c) { active.push_back(static_cast<JournalScreen&>(c).tag); },
        [&](ScreenController& c) { inactive.push_back(static_cast<JournalScreen&>(c).tag); }));
    EXPECT_THAT(journal.Take(), ElementsAre("A.OnSet 7", "A.OnShow", "A.OnFocus 1"));
    EXPECT_THAT(active, ElementsAre("A"));
    EXPECT_EQ(manager->currentScreen(), "A");

    // The old screen hides before the new one gets its data, so the two are not shown together.
    manager->Screen("B");
    EXPECT_THAT(journal.Take(), ElementsAre("A.OnHide", "B.OnSet", "B.OnShow", "B.OnFocus 1"));
    EXPECT_THAT(inactive, ElementsAre("A"));
    // A's node is looked for only after a frame, which leaves room for a removal that is put off
    // until then.
    engine.RunFrames(1);
    EXPECT_EQ(manager->node()->Find("Screen/A"), nullptr);
    EXPECT_NE(manager->node()->Find("Screen/B"), nullptr);

    // Back to A: a fresh build.
    manager->Screen("A");
    // One build for the first visit and one for the return: a screen that was left is not kept for
    // reuse.
    EXPECT_EQ(scenes.builds["A"], 2);
}

// Asking for the current screen again must not restart it: the journal gains OnSet with the new
// data, but no OnHide, OnShow or OnFocus. The completion still runs, so a caller waiting for it is
// not left hanging.
TEST_F(ScreenManagerTest, SameScreenKeepsItAndOnlyHandsOverTheData) {
    manager->Screen("A", 1);
    journal.Take();
    int actives = 0;
    manager->Screen("A", 2, [&](ScreenController&) { ++actives; });
    EXPECT_THAT(journal.Take(), ElementsAre("A.OnSet 2"));
    EXPECT_EQ(actives, 1);
    EXPECT_EQ(scenes.builds["A"], 1);
}

// A completion that changes screen again (a redirect) leaves exactly one screen: the last.
TEST_F(ScreenManagerTest, ChangeFromInsideTheOnActiveCallback) {
    // The inner Screen call runs while the outer one is still on the stack. A was already entered
    // by then, which is why it stands in the history below, and the outer call must not put A back
    // when it resumes.
    manager->Screen("A", {}, [&](ScreenController&) { manager->Screen("B"); });
    EXPECT_EQ(manager->currentScreen(), "B");
    engine.RunFrames(1);
    EXPECT_EQ(manager->node()->Find("Screen")->childCount(), 1u);
    EXPECT_NE(manager->node()->Find("Screen/B"), nullptr);
    EXPECT_THAT(manager->history(), ElementsAre("A", "B"));
}

TEST_F(ScreenManagerTest, UnknownScreenChangesNothing) {
    manager->Screen("A");
    std::vector<std::string> notices;
    // The event is static and the lambda refers to a local vector, so the listener has to be
    // removed, under the same key, before the test ends.
    ScreenManager::OnScreenChangeStarted.Add(this, [&](const std::string& n) { notices.push_back(n); });
    LogCapture log;
    bool called = false;
    // A failed change reports itself by the return value and the log. The completion does not run
    // and the started event is not raised, so listeners do not prepare for a change that never
    // comes.
    EXPECT_FALSE(manager->Screen("Nowhere", {}, [&](ScreenController&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(manager->currentScreen(), "A");
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_THAT(notices, IsEmpty());
    // A valid change proves that the listener was connected; without it, the empty list above
    // would show nothing.
    manager->Screen("B");
    EXPECT_THAT(notices, ElementsAre("B"));
    ScreenManager::OnScreenChangeStarted.Remove(this);
}

TEST_F(ScreenManagerTest, PopupsStackAboveTheScreenAndTakeItsFocus) {
    manager->Screen("A");
    journal.Take();
    manager->PopUp("Pop", 3);
    manager->PopUp("Pop2");
    EXPECT_THAT(manager->popupNames(), ElementsAre("Pop", "Pop2"));
    // Focus is taken from whatever is on top before the new popup gets its data. A and then Pop
    // lose it in turn, so one controller holds focus at a time.
    EXPECT_THAT(journal.Take(), ElementsAre("A.OnFocus 0", "Pop.OnSet 3", "Pop.OnShow", "Pop.OnFocus 1",
                                            "Pop.OnFocus 0", "Pop2.OnSet", "Pop2.OnShow", "Pop2.OnFocus 1"));
    // Each popup lies over a shield that takes the pointers meant for what is below.
    EXPECT_NE(manager->node()->Find("PopUps/Shield"), nullptr);

    bool closed = false;
    // The completion has run by the time Close returns, with no frame in between;
    // PopupWithItsOwnOpacityFadesInAndOut covers a popup that takes time to go.
    manager->Close(false, [&] { closed = true; });
    EXPECT_TRUE(closed);
    // Pop was only covered, not hidden, so it gets its focus back without another OnSet or OnShow.
    EXPECT_THAT(journal.Take(), ElementsAre("Pop2.OnHide", "Pop.OnFocus 1"));
    manager->Close();
    EXPECT_THAT(journal.Take(), ElementsAre("Pop.OnHide", "A.OnFocus 1"));
    EXPECT_THAT(manager->popupNames(), IsEmpty());
    EXPECT_EQ(manager->currentScreen(), "A");
    engine.RunFrames(1);
    EXPECT_EQ(manager->node()->Find("PopUps/Shield"), nullptr);
}

// The alpha set by the scene, 0.8, is the target of the fade and not its start: the popup begins
// at 0 and reaches 0.8 after nine frames. Going to 1 instead would change the look the scene asked
// for.
TEST_F(ScreenManagerTest, PopupWithItsOwnOpacityFadesInAndOut) {
    Scenes::Register("Faded", [](Node* parent) {
        Node* root = Node::Create("Faded", parent);
        root->AddComponent<CanvasGroup>()->SetAlpha(0.8f);
        return root;
    });
    manager->Screen("A");
    manager->PopUp("Faded");
    auto* group = manager->node()->Find("PopUps/Faded")->GetComponent<CanvasGroup>();
    EXPECT_EQ(group->alpha(), 0.0f);
    engine.RunFrames(9);  // 0.15 s
    EXPECT_FLOAT_EQ(group->alpha(), 0.8f);

    // The first pass closes the popup opened above with a fade; the second finds the stack empty,
    // opens it again and closes it at once.
    for (bool immediate : {false, true}) {
        if (manager->popupNames().empty()) manager->PopUp("Faded");
        engine.RunFrames(9);
        bool done = false;
        manager->Close(immediate, [&] { done = true; });
        EXPECT_THAT(manager->popupNames(), IsEmpty());  // off the stack at once either way
        // The fade out takes as long as the fade in: after eight frames the completion is still
        // pending, and the ninth brings it. With immediate set, this block is skipped and done
        // must already be true when Close returns.
        if (!immediate) {
            engine.RunFrames(8);
            EXPECT_FALSE(done);
            engine.RunFrames(1);
        }
        EXPECT_TRUE(done) << immediate;
        // One more frame after the completion before the node is expected to be gone.
        engine.RunFrames(1);
        EXPECT_EQ(manager->node()->Find("PopUps/Faded"), nullptr) << immediate;
    }
    // The registration would otherwise remain for later tests in the same process.
    Scenes::Unregister("Faded");
}

TEST_F(ScreenManagerTest, ScreenChangeClosesThePopups) {
    manager->Screen("A");
    manager->PopUp("Pop");
    manager->Screen("B");
    EXPECT_THAT(manager->popupNames(), IsEmpty());
    EXPECT_EQ(Controller()->tag, "B");
}

TEST_F(ScreenManagerTest, CloseWithoutPopupsGoesBackThroughTheScreens) {
    // The data goes into the history with the name: returning from B to A by Close hands over the
    // same 1 again, as the journal line "A.OnSet 1" shows below.
    manager->Screen("A", 1);
    manager->Screen("B");
    manager->Screen("C");
    manager->Screen("B");  // back to an earlier screen drops the ones after it
    EXPECT_THAT(manager->history(), ElementsAre("A", "B"));
    journal.Take();
    manager->Close();
    EXPECT_EQ(manager->currentScreen(), "A");
    EXPECT_THAT(journal.Take(), ElementsAre("B.OnHide", "A.OnSet 1", "A.OnShow", "A.OnFocus 1"));
    bool ran = false;
    // With no popup and a history of just A, Close has nothing to do, yet it still runs the
    // completion so that callers need no special case.
    manager->Close(false, [&] { ran = true; });  // nothing before A
    EXPECT_TRUE(ran);
    EXPECT_EQ(manager->currentScreen(), "A");
}

// The menu is built once and lives beside the screens. Its enableFS count rises to 1 at the start
// and to 2 when ShowMenu brings it back, while startedAlone stays 0 because the manager started
// it.
TEST_F(ScreenManagerTest, MenuStaysAcrossScreensAndShowsAgainWithOnEnableFS) {
    ASSERT_TRUE(manager->LoadMenu("Menu"));
    manager->Screen("A");
    manager->Screen("B");
    EXPECT_TRUE(manager->menuShown());
    engine.RunFrames(1);
    auto* menu = static_cast<JournalScreen*>(manager->menuController());
    EXPECT_TRUE(menu->IsStarted());
    EXPECT_EQ(menu->enableFS, 1);
    manager->HideMenu();
    EXPECT_FALSE(manager->menuShown());
    manager->ShowMenu();
    EXPECT_TRUE(manager->menuShown());
    EXPECT_EQ(menu->enableFS, 2);
    EXPECT_EQ(menu->startedAlone, 0);
    EXPECT_EQ(scenes.builds["Menu"], 1);
}

TEST_F(ScreenManagerTest, LoadingSceneShowsUntilTheFirstScreen) {
    // Set after the component is added but before the first frame, which is when the manager takes
    // it up.
    manager->loadingSceneName = "Loading";
    engine.RunFrames(1);
    EXPECT_TRUE(manager->loadingShown());
    manager->Screen("A");
    EXPECT_FALSE(manager->loadingShown());
    // Loading is hidden before A gets its data, the same order as between two screens.
    EXPECT_THAT(journal.Take(), ElementsAre("Loading.OnSet", "Loading.OnShow", "Loading.OnFocus 1",
                                            "Loading.OnHide", "A.OnSet", "A.OnShow", "A.OnFocus 1"));
}

// The first manager stays the instance; the later one takes its whole node with it, not just the
// component.
TEST_F(ScreenManagerTest, SecondManagerDestroysItself) {
    Node* second = Node::Create("second");
    second->AddComponent<ScreenManager>();
    engine.RunFrames(1);
    EXPECT_EQ(ScreenManager::Instance(), manager);
    EXPECT_EQ(engine.root()->Find("second"), nullptr);
}

// The back key reaches the top popup, then the screen; a handler of the game's own may take it first,
// and a text field being edited keeps Escape for itself.
TEST_F(ScreenManagerTest, BackKeyRouting) {
    HeadlessWindow window;
    // The window is a local and the engine is a fixture member that outlives it, so the last line
    // of the test must detach it again.
    engine.GetSystem<InputSystem>().SetWindow(&window);
    manager->Screen("A");
    manager->Screen("B");
    manager->PopUp("Pop");
    auto back = [&] {
        window.PressKey(Key::Escape);
        engine.RunFrames(1);
    };
    back();
    EXPECT_THAT(manager->popupNames(), IsEmpty());
    EXPECT_EQ(manager->currentScreen(), "B");

    int taken = 0;
    // Returning true keeps the key from the manager, false lets it through. The handler takes the
    // first press, when taken becomes 1, and passes on later ones. The address of taken serves as
    // the key for removal.
    ScreenManager::AddBackHandler(&taken, [&] { return ++taken == 1; });
    back();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(manager->currentScreen(), "B");

    Node* field = Node::Create("field");
    auto* input = field->AddComponent<TextField>();
    // While the field is selected, Escape goes to it before the back handlers, so taken stays at 1
    // and the screen stays B.
    InputSystem::Get().Select(input);
    back();
    EXPECT_THAT(input->keys, ElementsAre(Key::Escape));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(manager->currentScreen(), "B");
    InputSystem::Get().Select(nullptr);

    // Key::Back takes the same route as Escape. The handler now counts 2 and returns false, so the
    // manager closes B and returns to A.
    window.PressKey(Key::Back);
    engine.RunFrames(1);
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(manager->currentScreen(), "A");
    ScreenManager::RemoveBackHandler(&taken);
    engine.GetSystem<InputSystem>().SetWindow(nullptr);
}

// Without a manager the controller starts itself on the first frame. Later activations repeat only
// the enableFS call, and do so during SetActive, with no frame needed.
TEST(ScreenControllerAlone, StartsWithoutAManagerAndCallsOnEnableFSOnEveryReturn) {
    Engine engine;
    Node* n = Node::Create("alone");
    auto* c = n->AddComponent<JournalScreen>();
    EXPECT_FALSE(c->IsStarted());
    engine.RunFrames(1);
    EXPECT_EQ(c->startedAlone, 1);
    EXPECT_EQ(c->enableFS, 1);
    EXPECT_TRUE(c->IsStarted());
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_EQ(c->enableFS, 2);
    EXPECT_EQ(c->startedAlone, 1);
}

TEST(SceneLoad, KeepsNodesMarkedToStayAndReplacesTheRest) {
    Engine engine;
    Journal journal;
    ScreenScenes scenes{journal};
    scenes.Add("Level");
    Node* kept = Node::Create("service");
    // Both nodes sit under the root before the load; this mark is the one difference between them,
    // so it alone decides which survives.
    kept->KeepAcrossScenes();
    Node::Create("old");
    std::vector<std::string> loaded;
    Scenes::OnSceneLoaded.Add(&loaded, [&](const LoadedScene& s) { loaded.push_back(s.name); });

    ASSERT_NE(Scenes::Load("Level"), nullptr);
    engine.RunFrames(1);
    EXPECT_NE(engine.root()->Find("service"), nullptr);
    EXPECT_EQ(engine.root()->Find("old"), nullptr);
    EXPECT_NE(engine.root()->Find("Level"), nullptr);
    EXPECT_THAT(loaded, ElementsAre("Level"));

    LogCapture log;
    // The name is looked up before anything is unloaded, so a failed load returns null and leaves
    // Level standing.
    EXPECT_EQ(Scenes::Load("Missing"), nullptr);
    engine.RunFrames(1);
    EXPECT_NE(engine.root()->Find("Level"), nullptr);  // a bad name unloads nothing
    EXPECT_TRUE(log.Contains("No scene named 'Missing'"));
    Scenes::OnSceneLoaded.Remove(&loaded);
}

}  // namespace
