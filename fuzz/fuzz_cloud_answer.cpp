// The cloud backend's answers: any bytes as the body, under the statuses the client tells apart.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/services/ParseRest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (long status : {200L, 400L, 403L, 500L}) (void)platform::ParseRest::ReadAnswer(status, body);
    return 0;
}
