/*
 * Feeds the list view from challengeItems: ReloadData stores the entries, then the list asks back
 * for the count, heights and rows.
 */
#include "online/ChallengeScrollView.h"

#include "online/ItemChallenge.h"
#include "platform/listview/ListView.h"

void ChallengeScrollView::ReloadData(std::vector<ChallengeItemModel> items) {
    // Replaces the entries that earlier ItemUpdate calls were given pointers to, so those pointers
    // must not be used afterwards.
    challengeItems = std::move(items);
    ++reloads;
    if (!scroller) return;
    scroller->SetDataSource(this);
    scroller->ReloadData(0);
}

float ChallengeScrollView::GetCellViewSize(int dataIndex) const {
    (void)dataIndex;
    return kRowHeight;
}

int ChallengeScrollView::GetNumberOfRows(platform::ListView& list) {
    (void)list;
    return GetNumberOfCells();
}

float ChallengeScrollView::GetRowHeight(platform::ListView& list, int dataIndex) {
    (void)list;
    return GetCellViewSize(dataIndex);
}

platform::ListViewRow* ChallengeScrollView::GetRowView(platform::ListView& list, int dataIndex) {
    platform::ListViewRow* row = list.DequeueRow(cellViewPrefab);
    auto* item = dynamic_cast<ItemChallenge*>(row);
    // With a template that has no ItemChallenge, or an index outside the entries, the row is
    // returned unfilled.
    if (item && dataIndex >= 0 && dataIndex < GetNumberOfCells())
        item->ItemUpdate(&challengeItems[static_cast<size_t>(dataIndex)], dataIndex);
    return row;
}
