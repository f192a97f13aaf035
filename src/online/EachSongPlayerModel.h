#pragma once
// One row of a song's ranking; also the record "SongScoreUpdate" sends.
#include <cstdint>

#include "online/IProfileModel.h"
#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

struct EachSongPlayerModel : IProfileModel {
    int64_t exp = 0;
    platform::NullableText facebook_id;
    platform::NullableText facebook_name;
    int32_t score = 0;
    int32_t isVip = 0;

    TILES_FIELDS(EachSongPlayerModel, exp, facebook_id, facebook_name, score, isVip)
};
