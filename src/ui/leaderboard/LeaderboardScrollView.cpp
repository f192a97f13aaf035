/*
 * Answers a list view's questions about row count, height and content from a shared player list; a
 * null list counts as zero rows. ReloadData stores the list before the scroller reloads, so the
 * reload sees the new rows.
 */
#include "ui/leaderboard/LeaderboardScrollView.h"

#include "platform/listview/ListView.h"
#include "ui/leaderboard/LeaderboardRow.h"

void LeaderboardScrollView::ReloadData(std::shared_ptr<const IListProfileModel> list) {
    leaderboardItems = std::move(list);
    if (!scroller) return;
    scroller->SetDataSource(this);
    scroller->ReloadData(0);
}

int LeaderboardScrollView::GetNumberOfRows(platform::ListView&) {
    return leaderboardItems ? leaderboardItems->Count() : 0;
}

float LeaderboardScrollView::GetRowHeight(platform::ListView&, int) { return ROW_HEIGHT; }

platform::ListViewRow* LeaderboardScrollView::GetRowView(platform::ListView& list, int dataIndex) {
    auto* row = dynamic_cast<LeaderboardRow*>(list.DequeueRow(cellViewPrefab));
    // A template that gives no LeaderboardRow leaves the list with a null row.
    if (!row) return nullptr;
    row->ItemUpdate(leaderboardItems ? leaderboardItems->GetModelAt(dataIndex) : nullptr, dataIndex);
    return row;
}
