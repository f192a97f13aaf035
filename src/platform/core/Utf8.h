#pragma once
// Walking UTF-8 text one code point at a time: the one decoder for stored files, text layout, input
// fields and font fallback.
#include <cstddef>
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

    // Bytes a sequence with this lead byte takes (1-4), or 0 for a byte that cannot lead one.
    static size_t LengthFromLead(unsigned char lead);
    // Bytes of the code point starting at s[i]; 1 for a malformed one, so bad text still advances.
    static size_t SequenceLength(std::string_view s, size_t i);
    // Code points, a malformed byte counting as one.
    static size_t CountCodePoints(std::string_view s);
    // Byte length of the first `count` code points.
    static size_t PrefixBytes(std::string_view s, size_t count);
    // Removes the last code point (or the last byte, when that ends no well-formed sequence).
    static void PopBack(std::string& s);
};

}  // namespace platform
