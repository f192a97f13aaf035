// The one JSON reader takes the remote configuration's answer, the stored settings and the themes:
// any bytes must give a record or an error, never a crash, at any nesting.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/RemoteConfig.h"
#include "platform/serial/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto config = platform::FromJsonText<RemoteConfig>(text);
    if (config) {
        // What reads back writes out and reads again the same.
        const std::string again = platform::ToJsonText(*config);
        auto second = platform::FromJsonText<RemoteConfig>(again);
        if (!second || platform::ToJsonText(*second) != again) __builtin_trap();
    }
    return 0;
}
