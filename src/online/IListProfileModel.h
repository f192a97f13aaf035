#pragma once
// A list of player rows. GetModelAt is none for an index outside the list or a missing list.
#include <cstdint>

#include "online/IProfileModel.h"
#include "platform/serial/Nullable.h"

class IListProfileModel {
public:
    virtual ~IListProfileModel() = default;
    virtual const IProfileModel* GetModelAt(int32_t index) const = 0;
    virtual int32_t Count() const = 0;

protected:
    template <class Row>
    static const IProfileModel* RowAt(const platform::List<Row>& rows, int32_t index) {
        if (rows.isNull() || index < 0 || static_cast<size_t>(index) >= rows->size()) return nullptr;
        return &rows.get()[static_cast<size_t>(index)];
    }
    template <class Row>
    static int32_t RowCount(const platform::List<Row>& rows) {
        return rows.isNull() ? 0 : static_cast<int32_t>(rows->size());
    }
};
