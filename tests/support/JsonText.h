#pragma once
// JSON text a test reads back: the document, or null when the text is no JSON (the test's own
// expectations then fail on the missing members).
#include <string_view>

#include "platform/serial/Json.h"

namespace testjson {

inline platform::Json Parse(std::string_view text) {
    auto j = platform::ParseJsonText(text);
    return j ? std::move(*j) : platform::Json();
}

}  // namespace testjson
