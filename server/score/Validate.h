#pragma once
// Checks of what a client posts. A name or motto is trimmed of white space at both ends; then it
// must be valid UTF-8 without control characters, and not longer than its limit in characters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Entry.h"

namespace score {

struct Limits {
    size_t maxBodyBytes = 4096;
    size_t maxNameChars = 24;
    size_t maxSubChars = 60;
    int32_t maxScore = 1000000;
};

struct Parsed {
    std::optional<Entry> entry;
    std::string error;  // why the post is refused, when there is no entry
};

// Reads the "data" field of a post: a JSON object with "id" (1 to 64 of A-Z a-z 0-9 - _), "name"
// (required, not empty once trimmed), "sub" (may be empty) and "score" (a whole number from 0 to
// the limit). Unknown keys are ignored.
Parsed ParseClientInfo(std::string_view json, const Limits& limits);

// The text trimmed of ASCII and Unicode white space; none when it is not valid UTF-8, holds a
// control character or is longer than maxChars characters.
std::optional<std::string> CleanText(std::string_view text, size_t maxChars);

bool IsValidDeviceId(std::string_view id);
bool IsValidDay(std::string_view day);  // YYYY-MM-DD, a real calendar day

}  // namespace score
