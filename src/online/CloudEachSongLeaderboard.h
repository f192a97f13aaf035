#pragma once
// The answer of "GetEachSongRanking": the song's rows in rank order.
#include "online/CloudDataModel.h"
#include "online/EachSongPlayerModel.h"
#include "online/IListProfileModel.h"

struct CloudEachSongLeaderboard : CloudDataModel, IListProfileModel {
    platform::List<EachSongPlayerModel> data;

    TILES_FIELDS(CloudEachSongLeaderboard, result_code, extra, is_new, server_time, data)

    const IProfileModel* GetModelAt(int32_t index) const override { return RowAt(data, index); }
    int32_t Count() const override { return RowCount(data); }
};
