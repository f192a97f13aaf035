#pragma once
// What a list view asks of the list it shows: how many rows, how high each is, and the filled view
// of a row. Heights are canvas units; the view usually comes from ListView::DequeueRow.
#include "platform/listview/ListViewRow.h"

namespace platform {

class ListView;

class IListViewDataSource {
public:
    virtual ~IListViewDataSource() = default;
    virtual int GetNumberOfRows(ListView& list) = 0;
    virtual float GetRowHeight(ListView& list, int dataIndex) = 0;
    virtual ListViewRow* GetRowView(ListView& list, int dataIndex) = 0;
};

}  // namespace platform
