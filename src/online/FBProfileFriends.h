#pragma once
// The player's friends as the Graph API lists them ("data"), in the order it sent them.
#include <cstdint>

#include "online/FBProfile.h"
#include "online/IListProfileModel.h"
#include "platform/serial/Nullable.h"

struct FBProfileFriends : IListProfileModel {
    platform::List<FBProfile> data;

    TILES_FIELDS(FBProfileFriends, data)

    const IProfileModel* GetModelAt(int32_t index) const override { return RowAt(data, index); }
    int32_t Count() const override { return RowCount(data); }
};
