#include "content/XReader.h"

#include <cmath>
#include <cstdlib>

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// A leading '+' is allowed once, and only before a digit or point.
bool StripPlus(std::string_view& s) {
    if (s.empty()) return false;
    if (s.front() != '+') return true;
    s.remove_prefix(1);
    return !s.empty() && s.front() != '+' && s.front() != '-';
}
// The other Unicode white space characters in UTF-8: NEL, NO-BREAK SPACE, OGHAM SPACE MARK, the
// spaces U+2000..U+200A, the line and paragraph separators, the narrow no-break, medium
// mathematical and ideographic spaces. Tables typed in office software carry them around cells.
constexpr std::string_view kUnicodeSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
                                               "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
                                               "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
                                               "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                               "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Bytes of the white space character `s` starts with (or ends with, when `atEnd`); 0 for none.
size_t SpaceLength(std::string_view s, bool atEnd) {
    if (s.empty()) return 0;
    if (IsSpace(atEnd ? s.back() : s.front())) return 1;
    for (std::string_view u : kUnicodeSpaces)
        if (atEnd ? s.ends_with(u) : s.starts_with(u)) return u.size();
    return 0;
}
}  // namespace

std::string_view XReader::Trim(std::string_view s) {
    while (size_t n = SpaceLength(s, false)) s.remove_prefix(n);
    while (size_t n = SpaceLength(s, true)) s.remove_suffix(n);
    return s;
}

std::string_view XReader::StripBom(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

std::optional<int32_t> XReader::ParseInt(std::string_view s) {
    s = Trim(s);
    if (!StripPlus(s)) return std::nullopt;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> XReader::ParseFloat(std::string_view s) {
    s = Trim(s);
    if (!StripPlus(s)) return std::nullopt;
    // from_chars also takes "inf" and "nan"; table numbers are plain decimals.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    // strtof rather than from_chars: the browser build's library has no floating from_chars.
    const std::string text(s);
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string_view> XReader::Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

platform::Vec3 XReader::GetVector3(std::string_view text) {
    platform::Vec3 v;  // zero unless the text holds a vector
    ParseValue(v, text);
    return v;
}

bool XReader::HorizontalData::Next(Pair& out) {
    if (pos_ >= content_.size()) return false;
    std::string key, value;
    bool inValue = false;
    while (pos_ < content_.size()) {
        const char c = content_[pos_++];
        const bool last = pos_ == content_.size();
        if (last) {
            // The text's final character always closes the last pair, as part of its value.
            value.push_back(c);
            break;
        }
        if (c == EndLine) break;
        if (c == delimiter_) {
            inValue = true;
            continue;
        }
        (inValue ? value : key).push_back(c);
    }
    out = {std::string(Trim(key)), std::string(Trim(value))};
    return true;
}
