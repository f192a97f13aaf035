// The browser page's settings.json: any bytes give settings and warnings, never a crash, and every
// value taken is one of the listed names with no control character in it (it goes into the
// environment and, for the cloud keys, into request headers).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/PageSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PageSettings settings = PageSettings::Read(text);
    for (const auto& [name, value] : settings.values) {
        if (name.rfind("TILES_", 0) != 0) __builtin_trap();
        for (const unsigned char c : value)
            if (c < 0x20 || c == 0x7f) __builtin_trap();
    }
    return 0;
}
