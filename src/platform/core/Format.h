#pragma once
// Fills "{0}"-style placeholders: Format("SONG: {0}", name), Format("{0:0.##}", 2.5f) → "2.5".
// Supports {index}, {index:0.##}-style custom number formats (0 = required digit, # = optional
// digit, halves rounded away from zero), and "{{" / "}}" for literal braces. Floats print with up to
// 7 significant digits and doubles with up to 15, as the game's texts expect.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using FormatArg = std::variant<int64_t, uint64_t, float, double, std::string_view, bool>;

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args);

namespace format_detail {
inline FormatArg ToArg(bool v) { return v; }
inline FormatArg ToArg(int v) { return static_cast<int64_t>(v); }
inline FormatArg ToArg(long v) { return static_cast<int64_t>(v); }
inline FormatArg ToArg(long long v) { return static_cast<int64_t>(v); }
inline FormatArg ToArg(unsigned v) { return static_cast<uint64_t>(v); }
inline FormatArg ToArg(unsigned long v) { return static_cast<uint64_t>(v); }
inline FormatArg ToArg(unsigned long long v) { return static_cast<uint64_t>(v); }
inline FormatArg ToArg(float v) { return v; }
inline FormatArg ToArg(double v) { return v; }
inline FormatArg ToArg(std::string_view v) { return v; }
inline FormatArg ToArg(const std::string& v) { return std::string_view(v); }
inline FormatArg ToArg(const char* v) { return std::string_view(v); }
}  // namespace format_detail

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatArgs(format, {format_detail::ToArg(args)...});
}

// One value with a custom number format such as "0.##" or "00".
std::string FormatNumber(double value, std::string_view pattern);

}  // namespace platform
