/*
 * Converts a parameter value to text by visiting the variant with one overload for each type it
 * can hold.
 */
#include "platform/services/AnalyticsValue.h"

#include <cstdio>

namespace platform {

std::string AnalyticsValueText(const AnalyticsValue& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char text[32];
            // Fifteen digits hide binary rounding: 0.1 + 0.2 gives 0.3. The longest finite result
            // has 22 characters, so the buffer suffices.
            std::snprintf(text, sizeof text, "%.15g", d);
            return text;
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace platform
