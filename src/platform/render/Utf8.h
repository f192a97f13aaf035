#pragma once
// Walking UTF-8 text by code points, for line breaking and text editing.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Bytes of the code point starting at s[i] (1 for a stray byte, so bad text still advances).
inline size_t SequenceLength(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

inline size_t CountCodePoints(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++n;
    return n;
}

// Byte length of the first `count` code points.
inline size_t PrefixBytes(std::string_view s, size_t count) {
    size_t i = 0;
    for (; i < s.size() && count > 0; --count) i += SequenceLength(s, i);
    return i;
}

// Removes the last code point.
inline void PopBack(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    if (SequenceLength(s, i) != s.size() - i) i = s.size() - 1;  // stray continuation byte
    s.erase(i);
}

}  // namespace platform::utf8
