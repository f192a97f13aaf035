#pragma once
// Feeds a list view with the rows of a player list: every row 200 high, each a row view made from
// `cellViewPrefab` (recycled by the list) filled with its record and place.
#include <memory>
#include <string>

#include "online/IListProfileModel.h"
#include "platform/core/Component.h"
#include "platform/listview/IListViewDataSource.h"

namespace platform {
class ListView;
}

class LeaderboardScrollView : public platform::Component, public platform::IListViewDataSource {
public:
    static constexpr float ROW_HEIGHT = 200;

    platform::ListView* scroller = nullptr;
    std::string cellViewPrefab;  // template name of the row view
    std::shared_ptr<const IListProfileModel> leaderboardItems;

    // Shows `list` from the top.
    void ReloadData(std::shared_ptr<const IListProfileModel> list);

    int GetNumberOfRows(platform::ListView& list) override;
    float GetRowHeight(platform::ListView& list, int dataIndex) override;
    platform::ListViewRow* GetRowView(platform::ListView& list, int dataIndex) override;
};

// The song list's source: the same, with the song row template.
class LeaderboardEachSongScrollView : public LeaderboardScrollView {};
