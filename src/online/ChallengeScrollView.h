#pragma once
// The challenge table's rows for the list view: one row of height 180 per entry, each a recycled
// row made from `cellViewPrefab` and filled by ItemChallenge::ItemUpdate.
#include <string>
#include <vector>

#include "online/ChallengeData.h"
#include "platform/core/Component.h"
#include "platform/listview/IListViewDataSource.h"

namespace platform {
class ListView;
}

class ChallengeScrollView : public platform::Component, public platform::IListViewDataSource {
public:
    static constexpr float kRowHeight = 180;

    platform::ListView* scroller = nullptr;
    std::string cellViewPrefab = "Challenge/ItemChallenge";  // a template whose top node has an ItemChallenge
    std::vector<ChallengeItemModel> challengeItems;
    int reloads = 0;  // how often the rows were reloaded from the top

    // Stores the rows, becomes the list's data source and shows the rows from the top.
    void ReloadData(std::vector<ChallengeItemModel> items);
    int GetNumberOfCells() const { return static_cast<int>(challengeItems.size()); }
    float GetCellViewSize(int dataIndex) const;

    int GetNumberOfRows(platform::ListView& list) override;
    float GetRowHeight(platform::ListView& list, int dataIndex) override;
    platform::ListViewRow* GetRowView(platform::ListView& list, int dataIndex) override;
};
