#pragma once
// Builds the song list's tabs once, from the remote configuration's active tabs (or, without them,
// every location of the catalogue), one button and one list per tab that has songs, and switches
// between them.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {
class ListView;
class Node;
}  // namespace platform
class SonglistScrollView;
class TabElement;

class TabController : public platform::Component {
public:
    // A tab was made: its name and its list.
    platform::Event<const std::string&, SonglistScrollView*> OnContentCreated;
    // The active tab changed: the previous tab's name and the new tab's list.
    static inline platform::Event<std::string, platform::ListView*> OnChangeElement;

    std::string tabSongPrefab = "SongList/TabElement";
    std::string scrollPrefab = "SongList/SonglistScrollView";
    std::string currTab;
    std::vector<TabElement*> tabElement;
    platform::Node* scrollParent = nullptr;
    std::string firstTab = "hot";
    // Where the tab buttons go; the controller's own node when not set.
    platform::Node* tabParent = nullptr;
    // Width the tab buttons share, for laying them out in one row.
    float barWidth = 1040;
    // A tab of the screen's own before the location tabs (the home list), set up with the scene. It
    // is not one of `tabElement` and does not open at start.
    TabElement* homeTab = nullptr;

    void InitTabSong();
    void ChangeElement(const std::string& tab_name);
    // The list of that location tab, or null.
    SonglistScrollView* ListOf(const std::string& tab_name) const;
    // The home tab (when there is one), then the location tabs: the bar's order.
    std::vector<TabElement*> AllTabs() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LayOutButtons();
    bool built_ = false;
};
