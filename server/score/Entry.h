#pragma once
// What the score server keeps: one entry per device and challenge day, and the challenge itself.
#include <cstdint>
#include <string>

namespace score {

struct Entry {
    std::string id;  // the device's identifier
    std::string name;
    std::string sub;  // the player's motto
    int32_t score = 0;
};

struct Challenge {
    std::string day;  // YYYY-MM-DD
    int32_t song = 0;
};

}  // namespace score
