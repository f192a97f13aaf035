#pragma once
// Walking UTF-8 text one code point at a time.
#include <string>
#include <string_view>

namespace platform {

class Utf8 {
public:
    // Reads the code point at `pos` and moves past it. A malformed sequence (bad lead or follow
    // byte, overlong form, surrogate, beyond U+10FFFF, cut short) gives false and moves one byte on.
    static bool Next(std::string_view text, size_t& pos, char32_t& codePoint);
    static bool IsValid(std::string_view text);
    static void Append(std::string& out, char32_t codePoint);
};

}  // namespace platform
