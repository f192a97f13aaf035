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
}  // namespace

std::string_view XReader::Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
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
