/*
 * Decodes, measures and builds UTF-8 on raw bytes, with no state kept between calls. Next does the
 * decoding and the strict checks; IsValid stops at its first failure, while SequenceLength turns
 * its movement into a byte count that CountCodePoints, PrefixBytes and PopBack build on. Since
 * Next moves at least one byte even on failure, the loops here end on malformed text too.
 */
#include "platform/core/Utf8.h"

namespace platform {

size_t Utf8::LengthFromLead(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Needs pos < s.size(), as the lead byte is read unchecked. On false, cp may hold a partial value.
bool Utf8::Next(std::string_view s, size_t& pos, char32_t& cp) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    const size_t len = LengthFromLead(b0);
    static constexpr char32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Smallest value that needs each length: C0 80 decodes to 0, below 0x80, so it is refused as
    // overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (len == 0) {
        ++pos;
        return false;
    }
    cp = b0 & kLeadBits[len];
    const char32_t min = kMin[len];
    if (pos + len > s.size()) {
        ++pos;
        return false;
    }
    for (size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += len;
    return true;
}

bool Utf8::IsValid(std::string_view text) {
    size_t pos = 0;
    char32_t cp;
    while (pos < text.size())
        if (!Next(text, pos, cp)) return false;
    return true;
}

size_t Utf8::SequenceLength(std::string_view s, size_t i) {
    size_t pos = i;
    char32_t cp;
    Next(s, pos, cp);
    return pos - i;
}

size_t Utf8::CountCodePoints(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++n;
    return n;
}

size_t Utf8::PrefixBytes(std::string_view s, size_t count) {
    size_t i = 0;
    for (; i < s.size() && count > 0; --count) i += SequenceLength(s, i);
    return i;
}

void Utf8::PopBack(std::string& s) {
    if (s.empty()) return;
    // Steps back over at most three follow bytes to find a lead. For 61 80 the lead at 0 spans one
    // byte, not two, so only the 80 goes.
    size_t i = s.size() - 1;
    while (i > 0 && s.size() - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    if (SequenceLength(s, i) != s.size() - i) i = s.size() - 1;  // stray continuation byte
    s.erase(i);
}

// U+20AC takes the three-byte branch and gives E2 82 AC.
void Utf8::Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace platform
