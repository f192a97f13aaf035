/*
 * Works the song list from a script: finds the active tab controller, scrolls to a song's row,
 * presses its lock or play button, or reads its stars. Nothing is remembered between calls; the
 * controller and the row are looked up afresh. Buy, Play and Stars go through FindRow, which calls
 * ScrollTo, so they too may switch tabs and move the list. An empty result from Buy or Play means
 * that the button was clicked, not that what the click started has finished.
 */
#include "app/SonglistScript.h"

#include <vector>

#include "content/TestTool.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/listview/ListView.h"
#include "platform/render/Image.h"
#include "platform/screens/ScreenManager.h"
#include "ui/SceneConstant.h"
#include "ui/songlist/ItemSongGUI.h"
#include "ui/songlist/SonglistScrollView.h"
#include "ui/songlist/TabController.h"
#include "ui/songlist/TabElement.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/StarCrowState.h"
#include "ui/widgets/StarCrownLayout.h"

namespace SonglistScript {
namespace {

// Null unless the song list is the current screen. When the tree holds several controllers, the
// first active and enabled one is taken.
TabController* Tabs() {
    auto* screens = platform::ScreenManager::Instance();
    if (!screens || screens->currentScreen() != SceneConstant::Songlist) return nullptr;
    std::vector<TabController*> found;
    platform::Engine::Current()->root()->GetComponentsInChildren(found);
    for (TabController* t : found)
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

// Gives the scroller's row, not the index: songs[0] is row 1. Entries with an empty type or the
// free-revive type are passed over even when their id matches, and -1 means no match.
int RowOf(const SonglistScrollView& list, int songId) {
    for (size_t i = 0; i < list.songs.size(); ++i)
        if (list.songs[i]->id == songId && !list.songs[i]->typeData.get().empty() &&
            list.songs[i]->typeData.get() != ItemSongGUI::FREE_REVIVE_TYPE)
            return static_cast<int>(i) + 1;  // row 0 is the header
    return -1;
}

std::string FindRow(int songId, ItemSongGUI*& row) {
    row = nullptr;
    if (std::string why = ScrollTo(songId); !why.empty()) return why;
    // No null checks are needed here: ScrollTo succeeded, so the controller, the list and its
    // scroller exist. The list is looked up again because ScrollTo may have switched tabs.
    TabController* tabs = Tabs();
    SonglistScrollView* list = tabs->ListOf(tabs->currTab);
    row = dynamic_cast<ItemSongGUI*>(list->scroller->VisibleRow(RowOf(*list, songId)));
    return row ? "" : "song " + std::to_string(songId) + " has no row on screen";
}

// Refuses what a player could not press: a missing group, no button, or a button that is inactive
// or not interactable.
bool Press(platform::Node* group) {
    auto* b = group ? group->GetComponent<platform::Button>() : nullptr;
    if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
    b->Click();
    return true;
}

int Lit(const StarCrowState* strip) {
    int n = 0;
    if (strip)
        for (const platform::Image* img : strip->rdr)
            n += img && img->sprite && img->sprite == strip->sActive;
    return n;
}

}  // namespace

std::string Tab(const std::string& name) {
    TabController* tabs = Tabs();
    if (!tabs) return "no song list on screen";
    std::string names;
    for (TabElement* t : tabs->AllTabs()) {
        if (t->tab_name == name) {
            t->TabChange();
            return "";
        }
        // Collects the names passed so far; they are only used when the loop ends without a match,
        // and then cover all the tabs.
        names += (names.empty() ? "" : ", ") + t->tab_name;
    }
    return "no tab \"" + name + "\" (tabs: " + names + ")";
}

std::string ScrollTo(int songId) {
    TabController* tabs = Tabs();
    if (!tabs) return "no song list on screen";
    SonglistScrollView* list = tabs->ListOf(tabs->currTab);
    // The shown tab is kept if it lists the song; otherwise the first tab in tabElement order that
    // does is opened.
    if (!list || RowOf(*list, songId) < 0) {
        list = nullptr;
        for (TabElement* t : tabs->tabElement)
            if (t->panelTab && RowOf(*t->panelTab, songId) >= 0) {
                t->TabChange();
                list = t->panelTab;
                break;
            }
    }
    if (!list) return "no tab lists song " + std::to_string(songId);
    if (!list->scroller) return "the list of tab " + tabs->currTab + " is not ready";
    // The row is worked out again because list may now belong to another tab, where the same song
    // can sit at a different row.
    list->scroller->JumpToRow(RowOf(*list, songId), 0.4f);
    return "";
}

std::string Buy(int songId) {
    ItemSongGUI* row = nullptr;
    if (std::string why = FindRow(songId, row); !why.empty()) return why;
    if (!row->IsLocked()) return "song " + std::to_string(songId) + " is not locked";
    return Press(row->groupLock) ? "" : "the lock of song " + std::to_string(songId) + " cannot be pressed";
}

std::string Play(int songId) {
    ItemSongGUI* row = nullptr;
    if (std::string why = FindRow(songId, row); !why.empty()) return why;
    // Dev mode plays a locked song from its lock as it stands.
    if (row->IsLocked() && TestTool::IsDevMode())
        return Press(row->groupLock) ? "" : "the lock cannot be pressed";
    if (row->IsLocked()) return "song " + std::to_string(songId) + " is locked";
    return Press(row->groupUnlock)
               ? ""
               : "the play button of song " + std::to_string(songId) + " cannot be pressed";
}

std::string Stars(int songId, int& stars) {
    ItemSongGUI* row = nullptr;
    if (std::string why = FindRow(songId, row); !why.empty()) return why;
    stars = 0;
    const StarCrownLayout* layout = row->starLayout;
    // A missing or hidden layout is a valid reading of 0 stars, not a failure.
    if (!layout || !layout->node()->activeSelf()) return "";
    // A visible crown bar stands for three full stars, so two lit crowns give 5 and the star bar
    // is not read.
    if (layout->crownBar && layout->crownBar->node()->activeSelf())
        stars = 3 + Lit(layout->crownBar);
    else
        stars = Lit(layout->starBar);
    return "";
}

}  // namespace SonglistScript
