#pragma once
// The argument forms of script commands: the parser checks them, the steps read them back.
#include <charconv>
#include <string>

namespace script_args {

// Seconds and canvas points: a plain non-negative number, at most a day.
inline bool ParseFloat(const std::string& s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= 0 && out <= 24 * 3600;
}

inline bool ParseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// The table's language named by a script's short code.
inline std::string LanguageOfCode(const std::string& code) {
    if (code == "en") return "English";
    if (code == "vi") return "Vietnamese";
    if (code == "fr") return "French";
    return {};
}

}  // namespace script_args
