// The score server's checks of a posted entry: any bytes as the "data" field, a name, a day.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Validate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    score::Limits limits;
    limits.maxBodyBytes = 1 << 16;  // let long inputs reach the JSON reader too
    score::Parsed parsed = score::ParseClientInfo(text, limits);
    if (parsed.entry && (parsed.entry->name.empty() || parsed.entry->score < 0)) __builtin_trap();
    (void)score::CleanText(text, 24);
    (void)score::IsValidDay(text);
    return 0;
}
