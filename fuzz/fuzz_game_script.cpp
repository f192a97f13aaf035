// The script language of scripted sessions: any bytes as a script file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/GameScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)ParseGameScript(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
