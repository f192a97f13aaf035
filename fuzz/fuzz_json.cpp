// The one JSON reader takes the remote configuration's answer, the stored settings and the themes:
// any bytes must give a record or an error, never a crash, at any nesting. Any document it reads
// writes out as text that reads back and writes out the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/RemoteConfig.h"
#include "platform/serial/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto doc = platform::ParseJsonText(text)) {
        const std::string once = doc->dump();
        auto back = platform::ParseJsonText(once);
        if (!back || back->dump() != once) __builtin_trap();
    }
    auto config = platform::FromJsonText<RemoteConfig>(text);
    if (config) {
        // What reads back writes out and reads again the same.
        const std::string again = platform::ToJsonText(*config);
        auto second = platform::FromJsonText<RemoteConfig>(again);
        if (!second || platform::ToJsonText(*second) != again) __builtin_trap();
    }
    return 0;
}
