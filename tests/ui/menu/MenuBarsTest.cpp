// The menu over the screens: which screen shows the bottom bar and which highlight is lit, where
// the tabs lead, and what the top bar reads from the profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/AnalyticBase.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "platform/screens/ScreenManager.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/TempDir.h"
#include "ui/Controller.h"
#include "ui/MenuScreen.h"
#include "ui/PopupController.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/VisualState.h"
#include "ui/menu/MenuBarElement.h"
#include "ui/menu/MenuBarGUI.h"
#include "ui/menu/MenuBottom.h"
#include "ui/menu/MenuScene.h"
#include "ui/menu/TopBarElement.h"
#include "ui/menu/TopBarLevel.h"
#include "ui/widgets/Button.h"

using platform::Node;

namespace {

// Keeps each event as one line, the name and then every parameter value after a space. A tab click
// with the values name and leaderboard becomes "bottom_tab_click name leaderboard", which the
// tests compare as a whole.
class EventLog : public AnalyticBase {
public:
    std::vector<std::string> events;
    std::string id() const override { return "Test"; }
    void LogEvent(const std::string& name, const AnalyticParams& p) override {
        std::string line = name;
        for (const auto& v : p) line += " " + platform::AnalyticsValueText(v);
        events.push_back(line);
    }
};

Node* PlainScreen(Node* parent, const char* name) {
    Node* root = Node::Create(name, parent);
    root->AddComponent<platform::Canvas>();
    root->AddComponent<platform::ScreenController>();
    return root;
}

// Puts the services on one node, registers three plain screens and loads the real menu scene over
// them. The engine is declared before services, so it exists by the time the first node is created
// and is destroyed after the members below it.
struct MenuBars : testing::Test {
    TempDataDir data;
    platform::Engine engine;
    Node* services = Node::Create("Services");
    platform::ScreenManager* manager = nullptr;
    ScreenTransition* transition = nullptr;
    UserDataHelper* profile = nullptr;
    EventLog* analytics = nullptr;
    MenuScreen* menu = nullptr;
    std::vector<std::string> scenes;

    void SetUp() override {
        // Inactive while it is being filled: the components come alive together at
        // SetActive(true), with the analytics list already holding the log.
        services->SetActive(false);
        manager = services->AddComponent<platform::ScreenManager>();
        transition = services->AddComponent<ScreenTransition>();
        services->AddComponent<Tiny::PopupController>();
        profile = services->AddComponent<UserDataHelper>();
        analytics = services->AddComponent<EventLog>();
        services->AddComponent<AnalyticHelper>()->analytics.push_back(analytics);
        services->SetActive(true);
        profile->user_data = std::make_shared<UserDataModel>();
        // Challenge is left out; a test that needs it calls AddScreen itself, and the tab test
        // relies on its absence.
        for (const char* name : {SceneConstant::Songlist, SceneConstant::Leaderboard, SceneConstant::Result})
            AddScreen(name);
        platform::Scenes::Register(SceneConstant::Menu, BuildMenuScene);
        scenes.push_back(SceneConstant::Menu);
        ASSERT_TRUE(manager->LoadMenu(SceneConstant::Menu));
        menu = dynamic_cast<MenuScreen*>(manager->menuController());
        ASSERT_NE(menu, nullptr);
    }
    // Scenes and Templates are registries that outlive the fixture, so whatever a test added has
    // to go, or the next test would find it. That matters for Challenge, whose absence is tested.
    void TearDown() override {
        for (const auto& s : scenes) platform::Scenes::Unregister(s);
        platform::Templates::Unregister("Popups/Setting");
    }
    // The lambda keeps the pointer, not a copy of the text, so name must outlive the registration;
    // the callers pass SceneConstant values. Recording the name lets TearDown undo it.
    void AddScreen(const char* name) {
        platform::Scenes::Register(name, [name](Node* p) { return PlainScreen(p, name); });
        scenes.push_back(name);
    }
    void Go(const char* screen) {
        transition->ChangeScreen(screen, false);
        engine.Frame();
    }
    Node* Bar() const { return menu->menuBot->node(); }
    int SonglistHighlight() const { return menu->menuBot->songlistVS->state; }
    // Reads challengeVS, yet it is the Leaderboard screen that sets it to 1, as the case table
    // below shows.
    int SecondHighlight() const { return menu->menuBot->challengeVS->state; }
    // Finds a tab by its label: the button sits on the parent of the text's node. Gives null when
    // no text matches or that parent has no Button.
    platform::Button* TabShowing(const std::string& text) const {
        std::vector<platform::Text*> texts;
        Bar()->GetComponentsInChildren(texts, true);
        for (platform::Text* t : texts)
            if (t->text() == text) return t->node()->parent()->GetComponent<platform::Button>();
        return nullptr;
    }
    // Looks a chip up by node name and stops at the first match; null means either no such name or
    // a chip that is not a T.
    template <class T>
    T* TopBar(const char* chip) const {
        std::vector<TopBarElement*> all;
        menu->node()->GetComponentsInChildren(all, true);
        for (TopBarElement* e : all)
            if (e->node()->name == chip) return dynamic_cast<T*>(e);
        return nullptr;
    }
};

TEST_F(MenuBars, BottomBarFollowsTheScreenWithItsHighlight) {
    EXPECT_TRUE(MenuScreen::loaded);
    EXPECT_FALSE(Bar()->activeSelf()) << "no screen yet";
    AddScreen(SceneConstant::Challenge);
    struct Case {
        const char* screen;
        bool shown;
        int songlist, second;  // highlight states, read only while shown
    };
    // Order counts, since each row starts from the screen the row before left. Songlist is thus
    // reached from no screen, from one that hides the bar and from Leaderboard, and Leaderboard
    // both from Songlist and from Result.
    const Case cases[] = {
        {SceneConstant::Songlist, true, 1, 0}, {SceneConstant::Challenge, false, 0, 0},
        {SceneConstant::Songlist, true, 1, 0}, {SceneConstant::Leaderboard, true, 0, 1},
        {SceneConstant::Result, false, 0, 0},  {SceneConstant::Leaderboard, true, 0, 1},
        {SceneConstant::Songlist, true, 1, 0},
    };
    for (const Case& c : cases) {
        Go(c.screen);
        ASSERT_EQ(manager->currentScreen(), c.screen);
        EXPECT_EQ(Bar()->activeSelf(), c.shown) << c.screen;
        if (!c.shown) continue;
        EXPECT_EQ(SonglistHighlight(), c.songlist) << c.screen;
        EXPECT_EQ(SecondHighlight(), c.second) << c.screen;
    }
}

// Showing the menu has to look up the current screen, because changes made while it was hidden
// were not heard. Both directions are tried, the bar going from on to off and then from off to on,
// so neither a stale state nor a fixed one passes.
TEST_F(MenuBars, MenuShownAgainChecksTheScreenItComesBackTo) {
    Go(SceneConstant::Songlist);
    manager->HideMenu();
    Go(SceneConstant::Result);  // changed while hidden: nobody listening
    manager->ShowMenu();
    EXPECT_FALSE(Bar()->activeSelf());
    manager->HideMenu();
    Go(SceneConstant::Songlist);
    manager->ShowMenu();
    EXPECT_TRUE(Bar()->activeSelf());
}

TEST_F(MenuBars, TabsChangeScreenAtOnceAndLogTheirName) {
    Go(SceneConstant::Songlist);
    // No engine.Frame() follows, so the change has to happen inside Click().
    TabShowing("Leaderboard")->Click();
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Leaderboard) << "no fade: changed in the click";
    EXPECT_EQ(SecondHighlight(), 1);
    TabShowing("Songs")->Click();
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Songlist);
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"bottom_tab_click name leaderboard",
                                                           "bottom_tab_click name songlist"}));

    // No challenge screen in this game yet: its tab does nothing, quietly.
    analytics->events.clear();
    TabShowing("Challenge")->Click();
    menu->GoChallenge();
    engine.Frame();
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Songlist);
    EXPECT_TRUE(analytics->events.empty());
    // Registering the screen is enough to make the same tab work: whether it exists is asked at
    // the click, not when the menu is built.
    AddScreen(SceneConstant::Challenge);
    TabShowing("Challenge")->Click();
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Challenge);
    EXPECT_FALSE(Bar()->activeSelf());
}

TEST_F(MenuBars, SettingsButtonOpensTheSettingPopup) {
    platform::Templates::Register("Popups/Setting", [](Node* p) {
        Node* n = Node::Create("Setting", p);
        n->AddComponent<Tiny::Controller>();
        return n;
    });
    // No frame runs between the two calls, so the second comes before any update could finish
    // opening the first.
    menu->OnSettingClicked();
    menu->OnSettingClicked();  // a double tap opens it once
    EXPECT_EQ(Tiny::PopupController::instance->currentPopups(), std::vector<std::string>{"Setting"});
}

TEST_F(MenuBars, TopBarReadsTheProfile) {
    UserDataModel& p = *profile->user_data;
    p.diamond = 42;
    p.total_tile = 1234;
    p.total_free_revive = 3;
    GameServices::OnGameProfileChange.Raise();
    EXPECT_EQ(TopBar<TopBarElement>("Diamond")->typeValueText->text(), "42");
    EXPECT_EQ(TopBar<TopBarElement>("Tile")->typeValueText->text(), "1234");
    EXPECT_EQ(TopBar<TopBarElement>("FreeRevive")->typeValueText->text(), "3");

    // A change nobody announces waits for the next announcement.
    p.diamond = 7;
    EXPECT_EQ(TopBar<TopBarElement>("Diamond")->typeValueText->text(), "42");
    GameServices::OnGameProfileChange.Raise();
    EXPECT_EQ(TopBar<TopBarElement>("Diamond")->typeValueText->text(), "7");
}

// Rows sit on both sides of a level edge: 139 is still level 1, 140 starts level 2 with an empty
// bar, and 420 starts level 3 the same way. The fill is not the plain share of the level: 139 /
// 140 is 0.9929, which misses the expected 0.9952 by more than the 0.001 allowed.
TEST_F(MenuBars, LevelTextAndFillFromExperience) {
    TopBarLevel* level = TopBar<TopBarLevel>("Level");
    ASSERT_NE(level, nullptr);
    struct Case {
        int64_t exp;
        const char* text;
        float fill;
    };
    const Case cases[] = {
        {0, "LV. 1", 0.0f},   {139, "LV. 1", 0.9952f}, {140, "LV. 2", 0.0f},
        {420, "LV. 3", 0.0f}, {630, "LV. 3", 0.5414f},
    };
    for (const Case& c : cases) {
        profile->user_data->exp = c.exp;
        GameServices::OnGameProfileChange.Raise();
        EXPECT_EQ(level->typeValueText->text(), c.text) << c.exp;
        EXPECT_NEAR(level->fillImg->fillAmount(), c.fill, 0.001f) << c.exp;
    }
}

TEST(TopBarElement, LifeAndUnknownTypesShowEmptyText) {
    TempDataDir data;
    platform::Engine engine;
    auto* helper = Node::Create("Profile")->AddComponent<UserDataHelper>();
    helper->user_data = std::make_shared<UserDataModel>();
    for (int type : {3, 99}) {
        Node* n = Node::Create("Chip");
        // Inactive until type and text are set, or the refresh would run with neither.
        n->SetActive(false);
        auto* e = n->AddComponent<TopBarElement>();
        e->eType = static_cast<TopBarElement::ElementType>(type);
        e->typeValueText = Node::Create("Text", n)->AddComponent<platform::Text>();
        // A leftover to wipe: without it, a chip that never touched its text would pass too.
        e->typeValueText->SetText("old");
        n->SetActive(true);  // refreshes on activation
        EXPECT_EQ(e->typeValueText->text(), "") << type;
        platform::Destroy(n);
    }
}

TEST(MenuBarGUI, HighlightsTheElementOfTheView) {
    platform::Engine engine;
    Node* bar = Node::Create("MenuBar");
    bar->SetActive(false);
    auto* gui = bar->AddComponent<MenuBarGUI>();
    std::vector<MenuBarElement*> elements;
    for (const char* view : {"ViewHome", "ViewSongList", "ViewSetting"}) {
        Node* n = Node::Create(view, bar);
        // The wall has to be the first child and exist before the element looks for it, because
        // wallImg is picked up from there.
        Node::Create("Wall", n)->AddComponent<platform::Image>();
        auto* e = n->AddComponent<MenuBarElement>();
        e->viewTransition = view;
        elements.push_back(e);
    }
    gui->menus = elements;
    bar->SetActive(true);
    ASSERT_NE(elements[0]->wallImg, nullptr) << "taken from the first child";

    GameServices::OnSceneViewChanged.Raise("ViewSongList");
    EXPECT_FALSE(elements[0]->wallImg->enabled());
    EXPECT_TRUE(elements[1]->wallImg->enabled());
    EXPECT_FALSE(elements[2]->wallImg->enabled());

    // A hit is announced with its element; the bar itself changes nothing for it.
    MenuBarElement* hit = nullptr;
    // The event is shared by the class and keyed by the owner's address. The lambda writes to a
    // local, so it is removed right after the hit; left in place, a later hit would write to a
    // dead variable.
    MenuBarElement::MenuElementHit.Add(&hit, [&hit](MenuBarElement& e) { hit = &e; });
    elements[2]->MenuHit();
    MenuBarElement::MenuElementHit.Remove(&hit);
    EXPECT_EQ(hit, elements[2]);
    EXPECT_TRUE(elements[1]->wallImg->enabled());

    bar->SetActive(false);  // inactive: deaf to view changes
    GameServices::OnSceneViewChanged.Raise("ViewHome");
    EXPECT_TRUE(elements[1]->wallImg->enabled());
}

}  // namespace
