#pragma once
// The answer of "GetGlobalRanking": the player's place and the top rows.
#include <cstdint>

#include "online/CloudDataModel.h"
#include "online/GlobalPlayerModel.h"
#include "online/IListProfileModel.h"

struct CloudLeaderboard : CloudDataModel, IListProfileModel {
    int32_t index_me = -1;
    platform::List<GlobalPlayerModel> data;

    TILES_FIELDS(CloudLeaderboard, result_code, extra, is_new, server_time, index_me, data)

    const IProfileModel* GetModelAt(int32_t index) const override { return RowAt(data, index); }
    int32_t Count() const override { return RowCount(data); }
};
