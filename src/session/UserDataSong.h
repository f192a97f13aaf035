#pragma once
// The best result of one song.
#include <cstdint>
#include <string_view>

#include "platform/serial/Fields.h"

struct UserDataSong {
    static constexpr std::string_view kTypeName = "UserDataSong";

    int32_t id = 0;          // the catalogue's song id
    int32_t score = 0;       // best score
    int32_t star = 0;        // star value of the run that set it: 0-3 stars, 4-6 three stars and 1-3 crowns
    int32_t total_tile = 0;  // tiles tapped in that run

    TILES_FIELDS(UserDataSong, id, score, star, total_tile)
    bool operator==(const UserDataSong&) const = default;
};
