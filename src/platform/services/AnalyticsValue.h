#pragma once
// A value of an analytics parameter: a number, a text, a flag, or nothing (a missing value).
#include <cstdint>
#include <string>
#include <variant>

namespace platform {

using AnalyticsValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

inline bool IsMissing(const AnalyticsValue& v) { return std::holds_alternative<std::monostate>(v); }

// The value as text: integers in decimal, floats with up to 15 digits, flags as
// "True"/"False", nothing as "".
std::string AnalyticsValueText(const AnalyticsValue& v);

}  // namespace platform
