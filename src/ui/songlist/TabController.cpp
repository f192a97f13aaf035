/*
 * Creates the tab buttons and their song lists, places the buttons in a row and keeps one tab
 * active. Start builds everything through InitTabSong, which ends by opening the first tab. After
 * that, TabElement::OnTabChange leads to ChangeElement, which sets the state of each tab and
 * announces the new one. `currTab` holds the name of the last tab switched to.
 */
#include "ui/songlist/TabController.h"

#include "content/RemoteConfigService.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/listview/ListView.h"
#include "platform/render/RectTransform.h"
#include "session/GameServices.h"
#include "ui/songlist/SonglistScrollView.h"
#include "ui/songlist/TabElement.h"

// After every component of the screen woke, so the header hears of the first tab.
void TabController::Start() { InitTabSong(); }

void TabController::OnEnable() {
    TabElement::OnTabChange.Add(this, [this](const std::string& name) { ChangeElement(name); });
}

void TabController::OnDisable() { TabElement::OnTabChange.Remove(this); }

void TabController::InitTabSong() {
    if (built_) return;
    GameServices* services = GameServices::instance;
    if (!services) return;
    // Marked only once the services exist, so a call made before that can be repeated.
    built_ = true;
    std::vector<std::string> names;
    if (RemoteConfigService* config = RemoteConfigService::instance) names = config->remoteConfig.activeTabs;
    if (names.empty()) names = services->GetAllLocationSong();
    if (names.empty()) return;
    firstTab = names.front();

    platform::Node* buttons = tabParent ? tabParent : node();
    platform::Node* lists = scrollParent ? scrollParent : node();
    for (const std::string& name : names) {
        const auto* songs = services->GetSongDataWithLocation(name);
        if (!songs || songs->empty()) continue;
        if (ListOf(name)) continue;  // a name configured twice gets one tab
        platform::Node* b = platform::Templates::Instantiate(tabSongPrefab, buttons);
        platform::Node* l = platform::Templates::Instantiate(scrollPrefab, lists);
        TabElement* tab = b ? b->GetComponent<TabElement>() : nullptr;
        SonglistScrollView* list = l ? l->GetComponent<SonglistScrollView>() : nullptr;
        // A tab needs both halves, so if either is missing the other is destroyed and the name
        // skipped.
        if (!tab || !list) {
            platform::Log::Warning("TabController: no tab or list template for " + name);
            if (b) platform::Destroy(b);
            if (l) platform::Destroy(l);
            continue;
        }
        tab->OnInit(name);
        // The location must be set before LoadSongs, which looks the songs up by it; otherwise the
        // default location's songs would be taken.
        list->location = name;
        list->LoadSongs();
        tab->panelTab = list;
        tabElement.push_back(tab);
        OnContentCreated.Raise(name, list);
    }
    LayOutButtons();
    // A first tab with no songs has no button: the first tab that has one opens instead.
    if (!ListOf(firstTab) && !tabElement.empty()) firstTab = tabElement.front()->tab_name;
    ChangeElement(firstTab);
}

std::vector<TabElement*> TabController::AllTabs() const {
    std::vector<TabElement*> all;
    if (homeTab) all.push_back(homeTab);
    all.insert(all.end(), tabElement.begin(), tabElement.end());
    return all;
}

void TabController::LayOutButtons() {
    const std::vector<TabElement*> tabs = AllTabs();
    if (tabs.empty()) return;
    // With a barWidth of 1040 and four tabs, each share is 260: the x positions are -390, -130,
    // 130 and 390, and each button is 244 wide, leaving a gap of 16.
    const float width = barWidth / static_cast<float>(tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto* rt = tabs[i]->node()->GetComponent<platform::RectTransform>();
        if (!rt) continue;
        rt->anchoredPosition.x = (static_cast<float>(i) + 0.5f) * width - barWidth / 2;
        rt->sizeDelta.x = width - 16;
    }
}

SonglistScrollView* TabController::ListOf(const std::string& tab_name) const {
    // Searches the location tabs only, so the home tab's name gives null unless a location tab
    // shares it.
    for (TabElement* t : tabElement)
        if (t->tab_name == tab_name) return t->panelTab;
    return nullptr;
}

void TabController::ChangeElement(const std::string& tab_name) {
    // Choosing the current tab again does nothing, so listeners hear only of real changes.
    if (tab_name == currTab) return;
    for (TabElement* t : AllTabs()) {
        const bool active = t->tab_name == tab_name;
        t->SetState(active);
        platform::ListView* list = t->List();
        if (list) list->vertical = active;
        if (active) OnChangeElement.Raise(currTab, list);
    }
    // Updated after the loop because OnChangeElement passes `currTab` as the previous tab's name.
    currTab = tab_name;
}
