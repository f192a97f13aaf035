#pragma once
// What the game and the score server exchange: the player's own entry, one table entry, and the
// challenge (its day, its song and the table in the server's order).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/Fields.h"

struct ClientInfo {
    std::string id;  // the device's unique identifier
    std::string name;
    std::string sub;  // the player's motto
    int32_t score = 0;
    TILES_FIELDS(ClientInfo, id, name, sub, score)
};

struct ChallengeItemModel {
    std::string id;
    std::string name;
    std::string sub;
    int32_t score = 0;
    TILES_FIELDS(ChallengeItemModel, id, name, sub, score)
};

struct ChallengeData {
    std::string day;
    int32_t song = 0;
    std::vector<ChallengeItemModel> data;
    TILES_FIELDS(ChallengeData, day, song, data)
};
