/*
 * Turns a readable script into raw bytes in one pass from left to right. The character at the
 * cursor decides between blank space, comment, quoted string and bare token, and each branch moves
 * the cursor past what it used. An unclosed quote or an unknown token throws
 * std::invalid_argument.
 */
#pragma once
// Bytes written by hand as text, for fixtures of binary formats:
//   0C 7f            bytes in hex
//   i32:-1 i64:5     little-endian integers
//   "text"           a length-prefixed string (7-bit encoded length, then UTF-8)
//   # ...            a comment to the end of the line
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

inline std::string ByteScript(std::string_view script) {
    std::string out;
    auto le = [&](uint64_t v, int n) {
        // Lowest byte first: le(5, 4) appends 05 00 00 00.
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            while (i < script.size() && script[i] != '\n') ++i;
        } else if (c == '"') {
            // The next quote ends the string; there is no escape, so a text cannot contain one.
            const size_t end = script.find('"', i + 1);
            if (end == std::string_view::npos) throw std::invalid_argument("unterminated string");
            const std::string_view text = script.substr(i + 1, end - i - 1);
            uint32_t n = static_cast<uint32_t>(text.size());
            // Low seven bits first, the top bit set while more follow: length 300 gives AC 02. The
            // do-while lets an empty string still write its 00.
            do {
                uint8_t b = n & 0x7F;
                n >>= 7;
                if (n) b |= 0x80;
                out.push_back(static_cast<char>(b));
            } while (n);
            out.append(text);
            i = end + 1;
        } else {
            // A token runs to the next blank, so a # needs a space before it to start a comment.
            size_t end = i;
            while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
            const std::string token(script.substr(i, end - i));
            if (token.rfind("i32:", 0) == 0)
                le(static_cast<uint64_t>(static_cast<int64_t>(std::stoll(token.substr(4)))), 4);
            else if (token.rfind("i64:", 0) == 0)
                le(static_cast<uint64_t>(std::stoll(token.substr(4))), 8);
            else if (token.size() == 2)
                out.push_back(static_cast<char>(std::stoul(token, nullptr, 16)));
            else
                throw std::invalid_argument("bad token " + token);
            i = end;
        }
    }
    return out;
}
