/*
 * Feeds the home list from a copy of the catalogue taken in Start, before the list is told to
 * load. Rows 0 and 1 are the disk and ad rows, and songs follow. Profile changes redraw the
 * visible rows while the view is enabled, leaving the scroll position and the song records alone.
 */
#include "ui/songlist/HomeScrollView.h"

#include "platform/core/Node.h"
#include "platform/listview/ListView.h"
#include "session/GameServices.h"
#include "ui/songlist/ItemSongGUI.h"

void HomeScrollView::OnEnable() {
    GameServices::OnGameProfileChange.Add(this, [this] {
        // OnEnable may come before Start, so nothing is redrawn until the list has its data
        // source.
        if (isInit && scroller) scroller->RefreshVisibleRows();
    });
}

void HomeScrollView::OnDisable() { GameServices::OnGameProfileChange.Remove(this); }

void HomeScrollView::Start() {
    if (GameServices* services = GameServices::instance)
        for (const SongDataModel& s : services->songs()) songs_.push_back(std::make_shared<SongDataModel>(s));
    if (!scroller) scroller = node()->GetComponent<platform::ListView>();
    if (!scroller) return;
    scroller->SetDataSource(this);
    scroller->ReloadData(0);
    isInit = true;
}

// The two extra rows are the disk and ad rows: 10 songs make 12 rows.
int HomeScrollView::GetNumberOfRows(platform::ListView&) { return static_cast<int>(songs_.size()) + 2; }

float HomeScrollView::GetRowHeight(platform::ListView&, int dataIndex) {
    return dataIndex == 0 ? kDiskHeight : kRowHeight;
}

platform::ListViewRow* HomeScrollView::GetRowView(platform::ListView& list, int dataIndex) {
    if (dataIndex == 0) return list.DequeueRow(cellDiskPrefab);
    if (dataIndex == 1) return list.DequeueRow(cellAdsPrefab);
    auto* row = dynamic_cast<ItemSongGUI*>(list.DequeueRow(cellSongPrefab));
    // Row 2 shows song 0 and is numbered 1 by the row itself. An index past the songs leaves the
    // row as it was dequeued.
    const size_t i = static_cast<size_t>(dataIndex - 2);
    if (row && i < songs_.size()) row->ItemSongUpdate(songs_[i], dataIndex - 2);
    return row;
}
