/*
 * Holds one player's standing as plain data. CloudLeaderboard keeps these rows in a list and hands
 * them out as IProfileModel pointers, so a caller must cast to read the fields.
 */
#pragma once
// One row of the global ranking.
#include <cstdint>

#include "online/IProfileModel.h"
#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

struct GlobalPlayerModel : IProfileModel {
    int64_t exp = 0;
    int64_t total_ranking = 0;
    int32_t total_crown = 0;
    int64_t total_star = 0;
    platform::NullableText facebook_id;
    platform::NullableText facebook_name;
    platform::NullableText country;
    int32_t isVip = 0;

    TILES_FIELDS(GlobalPlayerModel, exp, total_ranking, total_crown, total_star, facebook_id, facebook_name,
                 country, isVip)
};
