/*
 * Builds the two leaderboard screens and their row templates in code, and registers them by name.
 * A screen builder creates the nodes, attaches the controller and fills in its widget pointers;
 * its lists refer to rows by template name, and BuildRow makes the row behind that name. Inside a
 * row, a position becomes a visual state, and MedalLook turns that state into colours. The
 * templates and scenes are registered and unregistered as a set, so the names used by the lists
 * and by screen changes stay in step.
 */
#include "ui/leaderboard/LeaderboardScenes.h"

#include "content/Localization.h"
#include "online/AvatarBox.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/input/Toggle.h"
#include "platform/input/ToggleGroup.h"
#include "platform/listview/ListView.h"
#include "platform/render/Image.h"
#include "platform/render/RectMask.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "platform/screens/ScreenManager.h"
#include "ui/IVisualStateListener.h"
#include "ui/SceneConstant.h"
#include "ui/VisualState.h"
#include "ui/leaderboard/ItemLeaderboard.h"
#include "ui/leaderboard/ItemLeaderboardEachSong.h"
#include "ui/leaderboard/LeaderboardController.h"
#include "ui/leaderboard/LeaderboardEachSongController.h"
#include "ui/leaderboard/LeaderboardScrollView.h"
#include "ui/social/ViewProfile.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollText.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using namespace uikit;

namespace {

// These names link two places: BuildList hands them to a list as its row prefab, and
// RegisterLeaderboardScenes binds them to a builder. Both must use the same constant.
constexpr const char* kGlobalRow = "Leaderboard/ItemLeaderboard";
constexpr const char* kSongRow = "Leaderboard/ItemLeaderboardEachSong";

// The medal of a row's visual state: gold, silver and bronze for states 1-3, none for 0.
class MedalLook : public platform::Component, public IVisualStateListener {
public:
    // These pointers are wired by BuildRow. The four parts belong to the same row, and each is
    // tested before use, so a look with a part left out still works.
    VisualState* visualState = nullptr;
    platform::Image* medal = nullptr;
    platform::Image* bar = nullptr;
    platform::Text* rank = nullptr;

    // Reads the state afresh rather than being handed it, so it can also be called directly to
    // paint a row that has not changed state yet.
    void OnVSChange() override {
        static constexpr Color kMedals[4] = {
            {0, 0, 0, 0}, {0.96f, 0.75f, 0.18f, 1}, {0.72f, 0.74f, 0.78f, 1}, {0.80f, 0.50f, 0.26f, 1}};
        // The clamp keeps the index inside the four-colour table: a state of 5 would use entry 3,
        // and a negative one entry 0. A missing visual state counts as 0.
        const int s = visualState ? std::clamp(visualState->state, 0, 3) : 0;
        if (medal) {
            // State 0 switches the medal object off, so the transparent first entry of the table
            // only keeps the indices aligned with the states.
            medal->node()->SetActive(s != 0);
            medal->SetColor(kMedals[s]);
        }
        if (bar) bar->SetColor(s != 0 ? Color{1, 0.98f, 0.92f, 1} : Color::white());
        // White digits stand out on a medal; without one the number lies on the white bar and
        // needs the dark ink.
        if (rank) rank->SetColor(s != 0 ? Color::white() : kInk);
    }
};

// Builds the player-name widget: a masked box holding two equal text objects, both handed to the
// ScrollText through listText. Box and texts share a height of 1.4 times the font size, so size 50
// gives 70.
ScrollText* Marquee(Node* parent, platform::Vec2 pos, float width, float fontSize) {
    Node* box = Rect(parent, "UserName", pos, {width, fontSize * 1.4f}, AnchorPreset::MiddleLeft);
    box->AddComponent<platform::RectMask>();
    auto* m = box->AddComponent<ScrollText>();
    m->content = box->GetComponent<platform::RectTransform>();
    m->speed = 120;
    for (int i = 0; i < 2; ++i) {
        auto* t = Rect(box, "Text", {0, 0}, {10, fontSize * 1.4f}, AnchorPreset::MiddleLeft)
                      ->AddComponent<platform::Text>();
        t->SetFontSize(fontSize);
        t->SetAlignment(platform::TextAnchor::MiddleLeft);
        t->SetColor(kInk);
        m->listText.push_back(t);
    }
    return m;
}

// Builds a row of either kind. Row must derive from LeaderboardRow, since the widget pointers
// filled in here are declared there; the row types differ only in how they read a record. The
// texts start empty and are written by the row's Refresh.
template <class Row>
Node* BuildRow(Node* parent, const char* name) {
    Node* n = Node::Create(name, parent);
    n->AddComponent<platform::RectTransform>();
    auto* row = n->AddComponent<Row>();
    Node* barNode = Rect(n, "Bar", {0, 0}, {-40, -20}, AnchorPreset::StretchAll);
    auto* bar = Panel(barNode, Color::white(), 30);
    Node* medalNode = Rect(barNode, "Medal", {90, 0}, {110, 110}, AnchorPreset::MiddleLeft);
    auto* medal = Panel(medalNode, {0.96f, 0.75f, 0.18f, 1}, 55);
    // The number shares the medal's position, so for the first three places it appears on the
    // medal.
    row->index = Label(barNode, "", {90, 0}, 56, kInk, AnchorPreset::MiddleLeft, 140);
    Node* pic = Rect(barNode, "Avatar", {250, 0}, {140, 140}, AnchorPreset::MiddleLeft);
    row->avatar = Panel(pic, Color::white(), 20);
    // The row keeps its own reference to the placeholder because Refresh puts it back whenever the
    // picture address changes. That reference also keeps the shared sprite alive for other rows.
    row->defaultAvatar = LeaderboardRow::DefaultAvatarSprite();
    row->avatar->sprite = row->defaultAvatar;
    row->avatarBox = pic->AddComponent<AvatarBox>();
    // The avatar box and the row point at the same image: the row resets it to the placeholder,
    // and the box is given the address of the picture to show.
    row->avatarBox->avatar = row->avatar;
    row->userName = Marquee(barNode, {520, 25}, 300, 50);
    row->level = Label(barNode, "", {470, -45}, 36, kAccent, AnchorPreset::MiddleLeft, 200);
    row->level->SetAlignment(platform::TextAnchor::MiddleLeft);
    row->score = Label(barNode, "", {-90, 0}, 56, kInk, AnchorPreset::MiddleRight, 160);
    auto* state = n->AddComponent<VisualState>();
    // The order matters: the index is the state number Refresh sets, so "First" must stay at 1 and
    // "Normal" at 0.
    state->stateNames = {"Normal", "First", "Second", "Third"};
    auto* look = n->AddComponent<MedalLook>();
    look->visualState = state;
    look->medal = medal;
    look->bar = bar;
    look->rank = row->index;
    // Registers the look as a listener of the state, which connects the row's SetState to the
    // medal colours.
    state->listeners.push_back(look);
    row->visualState = state;
    // Paints the starting look by hand, so the row has its colours before the first SetState.
    look->OnVSChange();
    return n;
}

// Puts a list view and its data source on one node and connects them. Source must offer `scroller`
// and `cellViewPrefab`; the latter takes a template name, not a node, so the template has to be
// registered under that name before rows are made. The returned source is what a controller calls
// ReloadData on.
template <class Source>
Source* BuildList(Node* parent, const char* name, const char* rowTemplate, platform::Vec2 size) {
    // A fixed-height viewport: its rows are known before the first layout.
    Node* n = Rect(parent, name, {0, 0}, size);
    auto* list = n->AddComponent<platform::ListView>();
    auto* source = n->AddComponent<Source>();
    source->scroller = list;
    source->cellViewPrefab = rowTemplate;
    return source;
}

// Returned so that the screen can keep it as `loading` and switch it off when an answer arrives.
Node* Loading(Node* parent, platform::Vec2 pos) {
    Node* n = Rect(parent, "Loading", pos, {600, 120});
    Label(n, Localization::Get("leaderboard_loading", "Loading..."), {0, 0}, 56, kMuted);
    return n;
}

// Builds one tab: a muted panel with an accent panel stretched over it. The accent panel is the
// toggle's graphic, marking the selected tab, and the shared group ties the tabs together as one
// choice.
platform::Toggle* Tab(Node* parent, const std::string& text, float x, platform::ToggleGroup* group) {
    Node* n = Rect(parent, "Tab", {x, 0}, {440, 110});
    Panel(n, kMuted, 30);
    Node* on = Rect(n, "On", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Panel(on, kAccent, 30);
    Label(n, text, {0, 0}, 48, Color::white());
    auto* toggle = n->AddComponent<platform::Toggle>();
    toggle->graphic = on;
    toggle->SetGroup(group);
    return toggle;
}

// Goes through the screen's OnKeyBack, so the button and the back key take the same path,
// including a screen's own override such as the return to the song list.
void BackButton(Node* root, platform::ScreenController* screen) {
    MakeButton(root, Localization::Get("leaderboard_back", "Back"), {0, 110}, {400, 120}, kInk,
               AnchorPreset::BottomCenter)
        ->onClick.Add(screen, [screen] { screen->OnKeyBack(); });
}

// Builds the ranking screen from top to bottom: title, the player's own panel, tabs, the two lists
// in one area, loading text and back button. Each widget the controller needs is stored in one of
// its fields along the way; a field left null is skipped by the controller.
Node* BuildLeaderboard(Node* parent) {
    Node* root = ScreenRoot("Leaderboard", parent, kPaper);
    auto* screen = root->AddComponent<LeaderboardController>();
    Label(root, "<b>" + Localization::Get("leaderboard_title", "Leaderboard") + "</b>", {0, -100}, 90, kInk,
          AnchorPreset::TopCenter);

    // The player: picture, name, login, place.
    Node* me = Rect(root, "Me", {0, -280}, {1000, 190}, AnchorPreset::TopCenter);
    Panel(me, Color::white(), 36);
    Node* pic = Rect(me, "Avatar", {100, 0}, {150, 150}, AnchorPreset::MiddleLeft);
    auto* picture = Panel(pic, Color::white(), 24);
    // The player's own picture starts with the same placeholder as the rows.
    picture->sprite = LeaderboardRow::DefaultAvatarSprite();
    auto* view = me->AddComponent<ViewProfile>();
    view->avatarBox = pic->AddComponent<AvatarBox>();
    view->avatarBox->avatar = picture;
    view->nameTxt = Label(me, "", {400, 30}, 50, kInk, AnchorPreset::MiddleLeft, 340);
    view->nameTxt->SetAlignment(platform::TextAnchor::MiddleLeft);
    // One label with two users: the profile view holds it as its name text, and the controller
    // writes the player's name into it when the global ranking arrives.
    screen->nameText = view->nameTxt;
    Label(me, Localization::Get("leaderboard_place", "Place"), {280, -45}, 38, kInk, AnchorPreset::MiddleLeft,
          160)
        ->SetAlignment(platform::TextAnchor::MiddleLeft);
    screen->indexMeText = Label(me, "", {420, -45}, 44, kAccent, AnchorPreset::MiddleLeft, 200);
    screen->indexMeText->SetAlignment(platform::TextAnchor::MiddleLeft);
    auto* login = MakeButton(me, Localization::Get("leaderboard_login", "Log in"), {-110, 0}, {200, 100},
                             kAccent, AnchorPreset::MiddleRight);
    login->onClick.Add(view, [view] { view->BtnLoginFB_Click(); });
    // The profile view gets the button's node as well as its click, so it can reach the button
    // itself.
    view->loginButton = login->node();

    Node* tabs = Rect(root, "Tabs", {0, -430}, {1000, 110}, AnchorPreset::TopCenter);
    auto* group = tabs->AddComponent<platform::ToggleGroup>();
    screen->globalBtn = Tab(tabs, Localization::Get("leaderboard_global", "Global"), -240, group);
    screen->friendBtn = Tab(tabs, Localization::Get("leaderboard_friends", "Friends"), 240, group);

    constexpr platform::Vec2 kListSize{1080, 1200};
    Node* lists = Rect(root, "Lists", {0, -150}, kListSize, AnchorPreset::Center);
    // Both lists have the same size and place, so only one should be active at a time;
    // OnToggleClick and the starting state below see to that.
    screen->globalList = Rect(lists, "GlobalList", {0, 0}, kListSize);
    screen->friendList = Rect(lists, "FriendList", {0, 0}, kListSize);
    screen->scrollCtrl =
        BuildList<LeaderboardScrollView>(screen->globalList, "GlobalScroll", kGlobalRow, kListSize);
    // Friends use the global row template too: ItemLeaderboard passes a friend record on to
    // ReadFriend, so no separate row is needed.
    screen->friendsScrollList =
        BuildList<LeaderboardScrollView>(screen->friendList, "FriendsScroll", kGlobalRow, kListSize);
    screen->loading = Loading(root, {0, 0});
    // The starting state is set before the handlers are attached, so OnToggleClick has not run yet
    // and the friend list must be hidden explicitly to match the selected tab.
    screen->globalBtn->SetIsOn(true, false);
    screen->friendBtn->SetIsOn(false, false);
    screen->friendList->SetActive(false);
    for (platform::Toggle* t : {screen->globalBtn, screen->friendBtn})
        t->onValueChanged.Add(screen, [screen](bool) { screen->OnToggleClick(); });
    BackButton(root, screen);
    return root;
}

// Has a single list and no tabs or player panel, so its viewport is taller than the global one,
// 1360 against 1200. The song name stays empty until OnSet receives a song.
Node* BuildLeaderboardEachSong(Node* parent) {
    Node* root = ScreenRoot("LeaderboardEachSong", parent, kPaper);
    auto* screen = root->AddComponent<LeaderboardEachSongController>();
    Label(root, "<b>" + Localization::Get("leaderboard_song_title", "Song ranking") + "</b>", {0, -100}, 80,
          kInk, AnchorPreset::TopCenter);
    screen->songNameTxt = Label(root, "", {0, -210}, 60, kAccent, AnchorPreset::TopCenter, 1000);
    constexpr platform::Vec2 kListSize{1080, 1360};
    screen->list = Rect(root, "List", {0, -60}, kListSize, AnchorPreset::Center);
    screen->scrollCtrl =
        BuildList<LeaderboardEachSongScrollView>(screen->list, "SongScroll", kSongRow, kListSize);
    screen->loading = Loading(root, {0, 0});
    BackButton(root, screen);
    return root;
}

}  // namespace

// Stores builders only; no row or screen is created here. The row names registered first are those
// the screen builders later pass to their lists.
void RegisterLeaderboardScenes() {
    platform::Templates::Register(kGlobalRow,
                                  [](Node* p) { return BuildRow<ItemLeaderboard>(p, "ItemLeaderboard"); });
    platform::Templates::Register(
        kSongRow, [](Node* p) { return BuildRow<ItemLeaderboardEachSong>(p, "ItemLeaderboardEachSong"); });
    platform::Scenes::Register(SceneConstant::Leaderboard, BuildLeaderboard);
    platform::Scenes::Register(SceneConstant::LeaderboardEachSong, BuildLeaderboardEachSong);
}

// Must mirror RegisterLeaderboardScenes: a template or scene added there needs its counterpart
// here, or its builder stays registered.
void UnregisterLeaderboardScenes() {
    platform::Templates::Unregister(kGlobalRow);
    platform::Templates::Unregister(kSongRow);
    platform::Scenes::Unregister(SceneConstant::Leaderboard);
    platform::Scenes::Unregister(SceneConstant::LeaderboardEachSong);
}
