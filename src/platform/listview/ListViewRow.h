#pragma once
// Base of a list view's row views. A row is made from a template and recycled for other rows made
// from the same template, so a row shows whatever it was last filled with until it is filled again.
#include <string>

#include "platform/core/Component.h"

namespace platform {

class ListView;

class ListViewRow : public Component {
public:
    // The template the row was made from; it is only reused for rows asking for the same one.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The data row it shows (-1 while it waits in the recycling pool).
    int dataIndex() const { return dataIndex_; }
    ListView* listView() const { return listView_; }

    // The list asks visible rows to show their data again (it changed in place).
    virtual void RefreshCellView() {}

private:
    friend class ListView;
    std::string reuseIdentifier_;
    int dataIndex_ = -1;
    ListView* listView_ = nullptr;
};

}  // namespace platform
