/*
 * Copies one location's songs out of the game services and feeds them to a list view as rows.
 * LoadSongs fills `songs`, Start connects the list view, and the view then asks the data source
 * methods for row count, heights and contents. Row 0 is the header, so row n shows songs[n - 1].
 * `isInit` holds back refreshes until Start has done the first reload.
 */
#include "ui/songlist/SonglistScrollView.h"

#include <algorithm>

#include "content/Localization.h"
#include "content/RemoteConfigService.h"
#include "platform/core/Node.h"
#include "platform/listview/ListView.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/RectMask.h"
#include "platform/render/RectTransform.h"
#include "session/GameServices.h"
#include "ui/songlist/ItemSongGUI.h"

void SonglistScrollView::LoadSongs() {
    // The songs are taken once, but a call that finds no services or no such location leaves the
    // flag down, so a later call or OnEnable tries again.
    if (!tookSongs_) {
        GameServices* services = GameServices::instance;
        const auto* list = services ? services->GetSongDataWithLocation(location) : nullptr;
        if (!list) return;
        songs.reserve(list->size() + 1);
        for (const SongDataModel& s : *list) songs.push_back(std::make_shared<SongDataModel>(s));
        tookSongs_ = true;
        if (scroller && isInit) scroller->RefreshVisibleRows();
    }
    AddItemFreeRevive();
}

void SonglistScrollView::OnEnable() {
    LoadSongs();
    GameServices::OnGameProfileChange.Add(this, [this] {
        if (isInit && scroller) scroller->RefreshVisibleRows();
    });
    // A new language refills the rows' texts in place too.
    Localization::OnChanged.Add(this, [this] {
        if (isInit && scroller) scroller->RefreshVisibleRows();
    });
    if (isInit && scroller) scroller->RefreshVisibleRows();
}

void SonglistScrollView::OnDisable() {
    GameServices::OnGameProfileChange.Remove(this);
    Localization::OnChanged.Remove(this);
}

void SonglistScrollView::Start() {
    if (!scroller) scroller = node()->GetComponent<platform::ListView>();
    if (!scroller) return;
    scrollRect = scroller;
    if (!rectMask) rectMask = scroller->mask();
    if (!rectTransform) rectTransform = node()->GetComponent<platform::RectTransform>();
    if (!canvasGroup) canvasGroup = node()->GetComponent<platform::CanvasGroup>();
    // The data source has to be in place before the reload, which needs it for the rows.
    scroller->SetDataSource(this);
    scroller->onValueChanged.Add(this, [this](float v) { OnValueChanged(v); });
    scroller->ReloadData(0);
    isInit = true;
}

void SonglistScrollView::AddItemFreeRevive() {
    if (isAddFreeRevive || !tookSongs_) return;
    // Raised before the lookup, so repeated LoadSongs calls can't insert a second entry.
    isAddFreeRevive = true;
    RemoteConfigService* config = RemoteConfigService::instance;
    if (!config) return;
    for (const FreeReviveItem& item : config->remoteConfig.freeReviveItemConfig.listFreeReviveItem) {
        if (item.location != location) continue;
        auto entry = std::make_shared<SongDataModel>();
        entry->typeData = std::string(ItemSongGUI::FREE_REVIVE_TYPE);
        entry->location = std::vector<std::string>{location};
        // The index is clamped to the list: with 10 songs, 3 puts the entry before the fourth
        // song, -1 puts it first and 50 appends it.
        const size_t at = std::min(static_cast<size_t>(std::max(0, item.index)), songs.size());
        songs.insert(songs.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        if (scroller && isInit) scroller->RefreshVisibleRows();
        return;
    }
}

void SonglistScrollView::OnValueChanged(float value) { OnScrollValueChanged.Raise(scroller, value); }

int SonglistScrollView::GetNumberOfRows(platform::ListView&) {
    return tookSongs_ ? static_cast<int>(songs.size()) + 1 : 0;
}

float SonglistScrollView::GetRowHeight(platform::ListView&, int dataIndex) {
    return dataIndex == 0 ? kHeaderHeight : kRowHeight;
}

platform::ListViewRow* SonglistScrollView::GetRowView(platform::ListView& list, int dataIndex) {
    if (dataIndex == 0) return list.DequeueRow(cellViewPrefab2);
    // The cast gives null when the row is no ItemSongGUI, and null is then returned. The position
    // passed on leaves out the header but counts the free-revive entry, so row 5 is filled from
    // songs[4] with position 4.
    auto* row = dynamic_cast<ItemSongGUI*>(list.DequeueRow(cellViewPrefab));
    const size_t i = static_cast<size_t>(dataIndex - 1);
    if (row && i < songs.size()) row->ItemSongUpdate(songs[i], dataIndex - 1);
    return row;
}
