/*
 * Builds the song list screen and the templates its lists ask for, and registers them by name.
 * BuildScreen lays out the disc, lists, header and tab bar, then wires them together by pointers;
 * rows, tabs and location lists are made later from the registered builders.
 * TabController::OnChangeElement links the parts at run time: the docking header and the disc's
 * texts both follow it. Child order matters throughout, because later siblings draw over earlier
 * ones. RegisterSonglistScreen must have run before a list asks for a row.
 */
#include "ui/songlist/SonglistScene.h"

#include <memory>
#include <string>
#include <vector>

#include "content/AudioCtrl.h"
#include "content/Localization.h"
#include "content/LocalizedText.h"
#include "content/TestButton.h"
#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/listview/ListView.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/RectMask.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/VisualState.h"
#include "ui/ads/ItemWatchAds.h"
#include "ui/songlist/HomeScrollView.h"
#include "ui/songlist/ItemSongGUI.h"
#include "ui/songlist/ItemSongInDisk.h"
#include "ui/songlist/NotPlayedSongButton.h"
#include "ui/songlist/SongListPopup.h"
#include "ui/songlist/SongScrollView.h"
#include "ui/songlist/SonglistScreen.h"
#include "ui/songlist/SonglistScrollView.h"
#include "ui/songlist/TabController.h"
#include "ui/songlist/TabElement.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/FitPosRect.h"
#include "ui/widgets/ScrollText.h"
#include "ui/widgets/StarCrowState.h"
#include "ui/widgets/StarCrownLayout.h"
#include "ui/widgets/UiKit.h"

// Named, not anonymous: the library may be built in unity batches, and these short names and
// using-declarations must not reach the files that share one.
namespace songlist_scene {

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;
using namespace uikit;

// These names are given to the lists and tabs as well as to the registration at the end, so both
// sides have to use the same constant.
constexpr const char* kRowTemplate = "SongList/ItemSongGUI";
constexpr const char* kHeaderTemplate = "SongList/CellView2";
constexpr const char* kTabTemplate = "SongList/TabElement";
constexpr const char* kListTemplate = "SongList/SonglistScrollView";
constexpr const char* kDiskTemplate = "SongList/ItemSongInDisk";
constexpr const char* kWatchAdsTemplate = "SongList/ItemWatchAds";
constexpr const char* kPopupTemplate = "Popups/SongList";
constexpr const char* kHomeTab = "home";

constexpr Color kCard = Color::white();
constexpr Color kSoft{0.45f, 0.46f, 0.52f, 1};
constexpr Color kTabIdle{0.72f, 0.72f, 0.78f, 1};
constexpr Color kLockBg{0.2f, 0.21f, 0.27f, 1};
constexpr Color kRevive{0.93f, 0.33f, 0.45f, 1};

// Where the header docks under the tab bar, and how far below the list's top it rests.
constexpr float kListsTop = 330;
// Used both as the header's starting offset and as the docking distance in BuildScreen; the two
// must stay equal.
constexpr float kHeaderRest = 440;
// 1920 - 330 = 1590, which takes the lists down to the bottom of a 1920-unit-high screen.
constexpr float kListsHeight = 1920 - kListsTop;

// The optional load lets the screen be built without the art; callers store the result unchecked.
std::shared_ptr<platform::Sprite> Icon(std::string_view name) {
    return platform::Resources::LoadOptionalSprite("art/icons/" + std::string(name));
}

platform::Image* Picture(Node* parent, std::string_view icon, Vec2 pos, float size, Color tint,
                         AnchorPreset preset = AnchorPreset::Center) {
    auto* img = Rect(parent, "Icon", pos, {size, size}, preset)->AddComponent<platform::Image>();
    img->sprite = Icon(icon);
    img->SetColor(tint);
    // Icons don't take taps, so a tap on one reaches the button it sits on.
    img->raycastTarget = false;
    return img;
}

// Writes a colour as the text a VisualState binding holds: {0.9, 0.55, 0.2, 1} becomes
// "0.900000,0.550000,0.200000,1.000000".
std::string Rgba(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// Ties one property of one target to a value per state. The values go in the order of the owner's
// stateNames, so adding a state means adding a value to each of its bindings.
VSValue Binding(std::string property, platform::PropertyTarget target, std::vector<std::string> values) {
    VSValue v;
    v.property = std::move(property);
    v.target = target;
    v.stateValues = std::move(values);
    return v;
}

// A one-line marquee `width` wide with its left edge at `pos.x` (from the parent's left).
ScrollText* Marquee(Node* parent, Vec2 pos, float width, float fontSize, Color color) {
    Node* box = Rect(parent, "Marquee", pos, {width, fontSize * 1.4f}, AnchorPreset::MiddleLeft);
    // Clips the text to the box, so a long title can't run over the parts beside it.
    box->AddComponent<platform::RectMask>();
    auto* m = box->AddComponent<ScrollText>();
    m->content = box->GetComponent<platform::RectTransform>();
    m->padding = 0;
    m->spacing = 80;
    m->speed = 90;
    // The marquee gets two text pieces, both starting at the left edge with a nominal width of 10;
    // ScrollText receives them through listText.
    for (int i = 0; i < 2; ++i) {
        auto* t = Rect(box, "Text", {0, 0}, {10, fontSize * 1.4f}, AnchorPreset::MiddleLeft)
                      ->AddComponent<platform::Text>();
        t->SetFontSize(fontSize);
        t->SetAlignment(platform::TextAnchor::MiddleLeft);
        t->SetColor(color);
        t->raycastTarget = false;
        m->listText.push_back(t);
    }
    return m;
}

// Makes three icons that begin with the inactive art; the strip keeps both sprites so that it can
// swap them.
StarCrowState* Strip(Node* parent, const char* name, std::string_view on, std::string_view off) {
    Node* n = Rect(parent, name, {0, 0}, {180, 56});
    auto* strip = n->AddComponent<StarCrowState>();
    strip->sActive = Icon(on);
    strip->sInactive = Icon(off);
    // The centres fall at -60, 0 and 60. At 52 wide the icons span -86 to 86, inside the 180-wide
    // strip.
    for (int i = 0; i < 3; ++i)
        strip->rdr.push_back(
            Picture(n, off, {-60.0f + 60.0f * static_cast<float>(i), 0}, 52, Color::white()));
    return strip;
}

platform::Text* SmallLabel(Node* parent, const std::string& text, Vec2 pos, float size, Color color,
                           float width) {
    platform::Text* t = Label(parent, text, pos, size, color, AnchorPreset::Center, width);
    t->raycastTarget = false;
    return t;
}

// The screen's own texts: the disc names the shown tab (the menu's top bar shows the wallet).
class SonglistInfo : public platform::Component {
public:
    // BuildScreen fills these pointers after adding the component, so ShowTab checks them before
    // use.
    TabController* tabs = nullptr;
    platform::Text* discTitle = nullptr;
    platform::Text* discCount = nullptr;
    // The last list announced, kept so that a language change can write the same tab's texts
    // again.
    platform::ListView* shown = nullptr;

    void OnEnable() override {
        TabController::OnChangeElement.Add(this, [this](std::string, platform::ListView* list) {
            shown = list;
            ShowTab(list);
        });
        // The disc's texts are put together from several pieces here, so they are rebuilt by hand
        // when the language changes.
        Localization::OnChanged.Add(this, [this] { ShowTab(shown); });
    }
    // Both events are shared by the whole program, so the handlers come off here and don't outlast
    // the enabled component.
    void OnDisable() override {
        TabController::OnChangeElement.Remove(this);
        Localization::OnChanged.Remove(this);
    }

private:
    void ShowTab(platform::ListView* list) {
        if (!tabs || !discTitle || !discCount || !list) return;
        // The event carries a list and not a tab, so the tab is found by comparing its list. If
        // none matches, the old texts stay.
        for (TabElement* t : tabs->AllTabs()) {
            if (t->List() != list) continue;
            // A tab named "piano" is looked up as "tab.piano", with the plain name as the default
            // text.
            discTitle->SetText("<b>" + Localization::Get("tab." + t->tab_name, t->tab_name) + "</b>");
            discCount->SetText(
                platform::Format(Localization::Get("songlist.count", "{0} songs"), SongCount(*t)));
        }
    }
    static int SongCount(const TabElement& tab) {
        if (!tab.panelTab)  // the home list: every song of the catalogue
            return GameServices::instance ? static_cast<int>(GameServices::instance->songs().size()) : 0;
        // The free-revive entry sits among the songs but isn't one: 12 records with one such entry
        // give "11 songs".
        int count = 0;
        for (const auto& song : tab.panelTab->songs)
            count += song->typeData.get() != ItemSongGUI::FREE_REVIVE_TYPE;
        return count;
    }
};

// A song row: a card that plays (or unlocks) on a tap, with the state pill on its right.
Node* BuildSongRow(Node* parent) {
    Node* n = Node::Create("ItemSongGUI", parent);
    n->AddComponent<platform::RectTransform>();
    auto* row = n->AddComponent<ItemSongGUI>();

    // In the 240-high rows that HomeScrollView and SongScrollView ask for, a 212-high card leaves
    // a gap of 28 to the next.
    Node* card = Rect(n, "Card", {0, 0}, {1000, 212});
    Panel(card, kCard, 36);
    AudioCtrl::AddTo(card);
    card->AddComponent<platform::Button>()->onClick.Add(row, [row] {
        // Logged first, because LogSongClick reads the row's song to tell a free-revive click, and
        // the next call may start a game.
        row->LogSongClick(row->placement);
        row->PlayBtnClick();
    });

    // Holds whatever belongs to a song, the two pills included, so hiding this one node clears the
    // card for the free-revive entry.
    Node* song = Rect(card, "Song", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    row->groupSong = song;
    row->index = Label(song, "", {70, 0}, 46, kSoft, AnchorPreset::MiddleLeft, 100);
    // The pivot is moved to the middle so that x = 70 is the number's centre; its 100-wide box
    // then ends at 120, short of the name at 140.
    row->index->node()->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    row->index->raycastTarget = false;
    // The names run from 140 to 470. The leaderboard button, centred on 520 and 92 wide, starts at
    // 474, so a wider marquee would reach under it.
    row->songName = Marquee(song, {140, 34}, 330, 52, kInk);
    row->author = Marquee(song, {140, -40}, 330, 38, kSoft);

    // The song's own leaderboard.
    Node* board = Rect(song, "Leaderboard", {520, 0}, {92, 92}, AnchorPreset::MiddleLeft);
    board->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    Panel(board, kLockBg, 46);
    board->AddComponent<platform::Button>()->onClick.Add(row, [row] { row->LeaderBoardBtnClick(); });
    Picture(board, "leaderboard", {0, 0}, 52, Color::white());
    AudioCtrl::AddTo(board);

    // On the 1000-wide card the stars cover 572 to 768 and the pill on the right starts at 770;
    // widening either one makes them overlap.
    Node* stars = Rect(song, "Stars", {-330, 36}, {196, 60}, AnchorPreset::MiddleRight);
    stars->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    Panel(stars, kLockBg, 30)->raycastTarget = false;  // the strip's art is drawn for dark ground
    // Both strips share one place; ItemSongUpdate passes the star count to the layout or hides the
    // bar when there is no best result.
    row->starLayout = stars->AddComponent<StarCrownLayout>();
    row->starLayout->starBar = Strip(stars, "StarBar", "star", "star_empty");
    row->starLayout->crownBar = Strip(stars, "CrownBar", "crown", "crown_empty");

    // Piano and guitar songs carry a small badge.
    Node* badge = Rect(song, "Info", {-330, -40}, {170, 52}, AnchorPreset::MiddleRight);
    badge->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    auto* badgeBg = Panel(badge, {0, 0, 0, 0}, 26);
    badgeBg->raycastTarget = false;
    platform::Text* badgeText = SmallLabel(badge, "", {0, 0}, 32, Color::white(), 170);
    row->infoVS = badge->AddComponent<VisualState>();
    // The order is fixed by ItemSongUpdate, which sets the badge by number: 0 for other, 1 for
    // piano, 2 for guitar.
    row->infoVS->stateNames = {"Other", "Piano", "Guitar"};
    row->infoVS->listValue.push_back(
        Binding("text", badgeText,
                {"", Localization::Get("song.piano", "Piano"), Localization::Get("song.guitar", "Guitar")}));
    // State 0 pairs empty text with a fully clear colour, so the badge vanishes without being
    // switched off.
    row->infoVS->listValue.push_back(Binding(
        "color", badgeBg, {Rgba({0, 0, 0, 0}), Rgba({0.2f, 0.62f, 0.55f, 1}), Rgba({0.9f, 0.55f, 0.2f, 1})}));
    // Comes after the bindings are in place, so that the first state has something to apply.
    row->infoVS->SetStateWithoutTransition(0);

    // Unlocked: the play pill.
    Node* unlock = Rect(song, "Unlocked", {-130, 0}, {200, 104}, AnchorPreset::MiddleRight);
    unlock->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    Panel(unlock, kAccent, 52);
    unlock->AddComponent<platform::Button>()->onClick.Add(row, [row] {
        row->LogSongClick(row->placement);
        row->PlayBtnClick();
    });
    Picture(unlock, "play", {-62, 0}, 44, Color::white());
    LocalizedText::Attach(SmallLabel(unlock, "Play", {26, 0}, 44, Color::white(), 116), "song.play");
    AudioCtrl::AddTo(unlock);
    // Shares its position with the lock pill below; ItemSongUpdate shows one of the two.
    row->groupUnlock = unlock;

    // Locked: the price in diamonds, or an ad to watch.
    Node* lock = Rect(song, "Locked", {-130, 0}, {200, 104}, AnchorPreset::MiddleRight);
    lock->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    Panel(lock, kLockBg, 52);
    // Same handler as the play pill: PlayBtnClick itself works out whether the tap buys, asks for
    // an ad or plays.
    lock->AddComponent<platform::Button>()->onClick.Add(row, [row] {
        row->LogSongClick(row->placement);
        row->PlayBtnClick();
    });
    Picture(lock, "lock", {-62, 0}, 44, Color::white());
    platform::Image* diamond = Picture(lock, "diamond", {-16, 0}, 40, Color::white());
    row->priceT = SmallLabel(lock, "", {44, 0}, 42, Color::white(), 100);
    platform::Text* adText = SmallLabel(lock, "Ad", {24, 0}, 42, Color::white(), 110);
    LocalizedText::Attach(adText, "song.ad");
    AudioCtrl::AddTo(lock);
    row->lockVS = lock->AddComponent<VisualState>();
    // These must equal the song types "diamond" and "ads", because ItemSongUpdate passes the type
    // as the state name.
    row->lockVS->stateNames = {"diamond", "ads"};
    // The diamond and the price show in the first state and the ad text in the second, so the
    // three can share the room beside the lock.
    row->lockVS->listValue.push_back(Binding("enabled", diamond, {"1", "0"}));
    row->lockVS->listValue.push_back(Binding("enabled", row->priceT, {"1", "0"}));
    row->lockVS->listValue.push_back(Binding("enabled", adText, {"0", "1"}));
    row->lockVS->SetStateWithoutTransition(0);
    row->groupLock = lock;

    // The free-revive entry: a revive for a watched ad.
    Node* revive = Rect(card, "GetFreeRevive", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Picture(revive, "heart", {90, 0}, 90, kRevive, AnchorPreset::MiddleLeft)
        ->node()
        ->GetComponent<platform::RectTransform>()
        ->pivot = {0.5f, 0.5f};
    platform::Text* reviveText =
        Label(revive, "Get a free revive", {160, 0}, 50, kInk, AnchorPreset::MiddleLeft, 500);
    reviveText->SetAlignment(platform::TextAnchor::MiddleLeft);
    reviveText->raycastTarget = false;
    LocalizedText::Attach(reviveText, "song.free_revive");
    Node* watch = Rect(revive, "Watch", {-130, 0}, {220, 104}, AnchorPreset::MiddleRight);
    watch->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0.5f};
    Panel(watch, kRevive, 52);
    // Goes through SongPlay, which acts only on a free-revive record.
    watch->AddComponent<platform::Button>()->onClick.Add(row, [row] {
        row->LogSongClick(row->placement);
        row->SongPlay();
    });
    LocalizedText::Attach(SmallLabel(watch, "Watch", {0, 0}, 40, Color::white(), 200), "watch_ads.watch");
    AudioCtrl::AddTo(watch);
    row->groupGetFreeRevive = revive;
    // Starts hidden, to match a normal song; ItemSongUpdate switches it for each record.
    revive->SetActive(false);
    return n;
}

// The first row of a tab list: room for the header, which shows above it.
Node* BuildHeaderRow(Node* parent) {
    Node* n = Node::Create("CellView2", parent);
    n->AddComponent<platform::RectTransform>();
    // A plain list row with nothing drawn; it just takes up space that scrolls with the songs.
    n->AddComponent<platform::ListViewRow>();
    return n;
}

// The tab has no name or list yet. Whoever creates it supplies them, as BuildScreen does for the
// home tab.
Node* BuildTab(Node* parent) {
    Node* n = Rect(parent, "TabElement", {0, 0}, {300, 100});
    Panel(n, kTabIdle, 50);
    auto* tab = n->AddComponent<TabElement>();
    Node* hi = Rect(n, "Highlight", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    // Lies over the whole tab, so it must let taps through to the tab's button.
    Panel(hi, kAccent, 50)->raycastTarget = false;
    tab->highlight = hi;
    tab->tabNameTxt = SmallLabel(n, "", {0, 0}, 46, Color::white(), 280);
    n->AddComponent<platform::Button>()->onClick.Add(tab, [tab] { tab->TabChange(); });
    AudioCtrl::AddTo(n);
    return n;
}

// A scrolling list of the song list's height. A fixed height: the list knows its viewport before
// anything is drawn (headless runs draw only for screenshots).
struct ListParts {
    Node* node;
    platform::CanvasGroup* group;
    platform::ListView* list;
};
ListParts BuildList(Node* parent, const char* name) {
    Node* n = Rect(parent, name, {0, 0}, {1080, kListsHeight}, AnchorPreset::TopCenter);
    // A clear backdrop so a drag anywhere on the list scrolls it.
    Panel(n, {0, 0, 0, 0});
    auto* group = n->AddComponent<platform::CanvasGroup>();
    // The group and the list are returned with the node, so the callers needn't look them up
    // again.
    return {n, group, n->AddComponent<platform::ListView>()};
}

Node* BuildTabList(Node* parent) {
    auto [n, group, list] = BuildList(parent, "SonglistScrollView");
    auto* view = n->AddComponent<SonglistScrollView>();
    view->scroller = list;
    // The view gets the group along with the list; the home list has no such field and goes
    // without.
    view->canvasGroup = group;
    view->cellViewPrefab = kRowTemplate;
    // Rows come from two templates: the song row and the empty one that leaves room for the
    // header.
    view->cellViewPrefab2 = kHeaderTemplate;
    return n;
}

// The home list's first row: its top stays clear for the disc and the header, which show over it as
// over a tab list's header row; the last song played sits below them.
Node* BuildDiskRow(Node* parent) {
    Node* n = Node::Create("ItemSongInDisk", parent);
    n->AddComponent<platform::RectTransform>();
    auto* row = n->AddComponent<ItemSongInDisk>();
    // The row is 975.4 high, so the card's top lies at 975.4 - 24 - 360 = 591.4. At rest the
    // header ends at 440 + 130 = 570, just above it; a taller card would slide under the header.
    Node* card = Rect(n, "Card", {0, 24}, {1000, 360}, AnchorPreset::BottomCenter);
    Panel(card, kInk, 48);
    LocalizedText::Attach(SmallLabel(card, "Last played", {0, 125}, 46, kMuted, 900), "song.last_played");
    row->songName = Marquee(card, {60, 35}, 880, 68, Color::white());
    platform::Button* play = MakeButton(card, "Play", {0, -105}, {420, 120}, kAccent);
    LocalizedText::AttachButton(play, "song.play");
    play->onClick.Add(row, [row] { row->PlaySong(); });
    return n;
}

// The home tab's list, kept live beside the location lists like them.
Node* BuildHomeList(Node* parent) {
    auto [n, group, list] = BuildList(parent, "HomeScrollView");
    auto* home = n->AddComponent<HomeScrollView>();
    home->scroller = list;
    // The three names must be those of song, ad and disk rows, as HomeScrollView picks one by row
    // number and casts the song row to ItemSongGUI.
    home->cellSongPrefab = kRowTemplate;
    home->cellAdsPrefab = kWatchAdsTemplate;
    home->cellDiskPrefab = kDiskTemplate;
    return n;
}

// The home list's watch-ad row: the ad row itself inside a list row.
Node* BuildWatchAdsRow(Node* parent) {
    Node* n = Node::Create("ItemWatchAdsRow", parent);
    n->AddComponent<platform::RectTransform>();
    n->AddComponent<platform::ListViewRow>();
    // The same 1000 by 212 as a song card, so the ad row lines up with the songs below it.
    ItemWatchAds::BuildRow(n, {1000, 212});
    return n;
}

Node* BuildSongListPopup(Node* parent) {
    Node* n = Rect(parent, "SongList", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    // Covers the whole screen behind the panel. Its raycast target is left on, unlike the disc's,
    // so taps beside the panel stop here.
    Panel(Rect(n, "Shade", {0, 0}, {0, 0}, AnchorPreset::StretchAll), {0, 0, 0, 0.6f});
    auto* popup = n->AddComponent<SongListPopup>();
    Node* panel = Rect(n, "Panel", {0, -40}, {1040, 1500});
    Panel(panel, kPaper, 48);
    LocalizedText::Attach(Label(panel, "New songs", {0, -80}, 72, kInk, AnchorPreset::TopCenter),
                          "song.new_songs");
    Node* listNode = Rect(panel, "List", {0, -160}, {1040, 1160}, AnchorPreset::TopCenter);
    // Clear, like the backdrop in BuildList, and there for the same reason: drags between the rows
    // still scroll.
    Panel(listNode, {0, 0, 0, 0});
    auto* list = listNode->AddComponent<platform::ListView>();
    auto* songs = listNode->AddComponent<SongScrollView>();
    songs->scroller = list;
    songs->cellViewPrefab = kRowTemplate;
    // OnActived gives up without this pointer, so the popup would open empty.
    popup->songScrollView = songs;
    platform::Button* close =
        MakeButton(panel, "Close", {0, 100}, {360, 120}, kInk, AnchorPreset::BottomCenter);
    LocalizedText::Attach(close->node()->GetComponentInChildren<platform::Text>(true), "button.close");
    AudioCtrl::AddTo(close->node());
    // Goes through the popup's own OnClose, while a started song closes it through the popup
    // controller.
    close->onClick.Add(popup, [popup] { popup->OnClose(); });
    return n;
}

platform::Node* BuildScreen(platform::Node* parent) {
    Node* root = ScreenRoot(SceneConstant::Songlist, parent, kPaper);
    root->AddComponent<SonglistScreen>();

    // The title doubles as the hidden way into the test panel.
    // Under the menu's top bar, which covers the screen's top 150 units.
    platform::Text* title = Label(root, "<b>Songlist</b>", {0, -182}, 56, kInk, AnchorPreset::TopCenter, 600);
    LocalizedText::Attach(title, "songlist.title");
    title->node()->AddComponent<TestButton>();

    // Lists first, so the header and the tab bar draw over them.
    Node* area = Rect(root, "ListsArea", {0, -kListsTop}, {1080, kListsHeight}, AnchorPreset::TopCenter);
    // Made before Lists, so the rows scroll over the disc, which shows through the lists' clear
    // backdrop.
    Node* disc = Rect(area, "Disc", {0, -20}, {1000, 400}, AnchorPreset::TopCenter);
    auto* discGroup = disc->AddComponent<platform::CanvasGroup>();
    // The disc is decoration and takes no input, so taps and drags belong to the lists.
    discGroup->blocksRaycasts = false;
    Panel(disc, kInk, 60)->raycastTarget = false;
    platform::Text* discTitle = SmallLabel(disc, "", {0, 50}, 110, Color::white(), 960);
    platform::Text* discCount = SmallLabel(disc, "", {0, -90}, 48, kMuted, 960);
    Node* lists = Rect(area, "Lists", {0, 0}, {1080, kListsHeight}, AnchorPreset::TopCenter);
    // Made here and not by the tab controller; it is handed to the home tab further down.
    Node* homeList = BuildHomeList(lists);

    // Starts 440 below the top of the area, under the disc, which ends at 20 + 400 = 420.
    Node* header = Rect(area, "Header", {0, -kHeaderRest}, {1080, 130}, AnchorPreset::TopCenter);
    Panel(header, kPaper);
    Node* newSongs = Rect(header, "NewSongs", {0, 0}, {520, 100});
    Panel(newSongs, kAccent, 50);
    LocalizedText::Attach(SmallLabel(newSongs, "New songs", {0, 0}, 46, Color::white(), 480),
                          "song.new_songs");
    AudioCtrl::AddTo(newSongs);
    auto* notPlayed = newSongs->AddComponent<NotPlayedSongButton>();
    // Keyed by the NotPlayedSongButton on the same node, which hides that node when no unplayed
    // song is left.
    newSongs->AddComponent<platform::Button>()->onClick.Add(
        notPlayed, [notPlayed] { notPlayed->OpenNotPlayedSonglist(); });
    // An empty node marking where the header stops at the top of the area; it has the header's
    // size and draws nothing.
    Node* dock = Rect(area, "Dock", {0, 0}, {1080, 130}, AnchorPreset::TopCenter);

    auto* fit = area->AddComponent<FitPosRect>();
    // The header is what moves and the dock is its target. The distance equals the header's
    // starting offset, as the dock sits at 0.
    fit->me = header->GetComponent<platform::RectTransform>();
    fit->fit = dock->GetComponent<platform::RectTransform>();
    fit->ANCHOR_DISTANCE = kHeaderRest;
    fit->disc = discGroup;
    // A pointer to the event itself, so the fitter hears of a tab change from the same source as
    // the disc's texts.
    fit->changeSource = &TabController::OnChangeElement;

    Node* bar = Rect(root, "Tabs", {0, -265}, {1080, 110}, AnchorPreset::TopCenter);
    auto* tabs = bar->AddComponent<TabController>();
    // The controller gets template names, not nodes, so both templates have to be registered
    // before it creates a tab or a list.
    tabs->scrollParent = lists;
    tabs->tabSongPrefab = kTabTemplate;
    tabs->scrollPrefab = kListTemplate;
    // The home list goes first in the bar; the locations' first tab still opens at start.
    auto* home = BuildTab(bar)->GetComponent<TabElement>();
    home->OnInit(kHomeTab);
    // The home list isn't a SonglistScrollView, so it goes in panelOther. SongCount takes a tab
    // without a panelTab for this one and counts the whole catalogue.
    home->panelOther = homeList;
    tabs->homeTab = home;

    // Added last, once the tab controller and the disc's texts it points to exist.
    auto* info = root->AddComponent<SonglistInfo>();
    info->tabs = tabs;
    info->discTitle = discTitle;
    info->discCount = discCount;
    return root;
}

}  // namespace songlist_scene

// Sits outside the namespace as the entry point that the scene registry is given.
platform::Node* BuildSonglistScreen(platform::Node* parent) { return songlist_scene::BuildScreen(parent); }

// Binds each name to its builder. Nothing is built here; the builders run when a screen, list or
// popup asks for them.
void RegisterSonglistScreen() {
    using namespace songlist_scene;
    platform::Scenes::Register(SceneConstant::Songlist, BuildSonglistScreen);
    platform::Templates::Register(kRowTemplate, BuildSongRow);
    platform::Templates::Register(kHeaderTemplate, BuildHeaderRow);
    platform::Templates::Register(kTabTemplate, BuildTab);
    platform::Templates::Register(kListTemplate, BuildTabList);
    platform::Templates::Register(kDiskTemplate, BuildDiskRow);
    platform::Templates::Register(kWatchAdsTemplate, BuildWatchAdsRow);
    platform::Templates::Register(kPopupTemplate, BuildSongListPopup);
}

// Undoes the registration name by name. A template added above has to be added to this list as
// well, or it stays registered.
void UnregisterSonglistScreen() {
    using namespace songlist_scene;
    platform::Scenes::Unregister(SceneConstant::Songlist);
    for (const char* t : {kRowTemplate, kHeaderTemplate, kTabTemplate, kListTemplate, kDiskTemplate,
                          kWatchAdsTemplate, kPopupTemplate})
        platform::Templates::Unregister(t);
}
