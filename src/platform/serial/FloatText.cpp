/*
 * Tries growing precision until the text parses back to the same float.
 */
#include "platform/serial/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    // Nine significant digits are enough to identify any float, so the last pass matches at the
    // latest; 0.1f already stops at one digit.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
}

double FloatAsShortDouble(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    return std::strtod(FloatToText(value).c_str(), nullptr);
}

}  // namespace platform
