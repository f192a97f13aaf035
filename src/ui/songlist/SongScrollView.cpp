/*
 * Keeps shared copies of the songs given to Init and serves them as rows, passing a row's start on
 * through its own OnPlayGame. Init can be called again with other songs. Profile changes redraw
 * visible rows while the view is enabled, once Init has found a list.
 */
#include "ui/songlist/SongScrollView.h"

#include "platform/core/Node.h"
#include "platform/listview/ListView.h"
#include "session/GameServices.h"
#include "ui/songlist/ItemSongGUI.h"

void SongScrollView::Init(const std::vector<SongDataModel>& data) {
    // The old records are replaced, not appended to; a row still holding one keeps it alive
    // through its shared_ptr.
    songs.clear();
    songs.reserve(data.size());
    for (const SongDataModel& s : data) songs.push_back(std::make_shared<SongDataModel>(s));
    // The search also takes inactive children, so a list that is still hidden is found.
    if (!scroller) scroller = node()->GetComponentInChildren<platform::ListView>(true);
    if (!scroller) return;
    scroller->SetDataSource(this);
    scroller->ReloadData(0);
    isInit = true;
}

void SongScrollView::OnEnable() {
    GameServices::OnGameProfileChange.Add(this, [this] {
        if (isInit && scroller) scroller->RefreshVisibleRows();
    });
}

void SongScrollView::OnDisable() { GameServices::OnGameProfileChange.Remove(this); }

int SongScrollView::GetNumberOfRows(platform::ListView&) { return static_cast<int>(songs.size()); }

float SongScrollView::GetRowHeight(platform::ListView&, int) { return kRowHeight; }

platform::ListViewRow* SongScrollView::GetRowView(platform::ListView& list, int dataIndex) {
    auto* row = dynamic_cast<ItemSongGUI*>(list.DequeueRow(cellViewPrefab));
    // A template that isn't an ItemSongGUI gives null here instead of a row that can't be filled.
    if (!row) return nullptr;
    if (static_cast<size_t>(dataIndex) < songs.size())
        row->ItemSongUpdate(songs[static_cast<size_t>(dataIndex)], dataIndex);
    // Keyed by this list: a recycled row is registered once however often it is filled.
    row->OnPlayGame.Add(this, [this](ItemSongGUI& item) { OnPlayGame.Raise(item); });
    return row;
}
