/*
 * Turns typed arguments into text and fills placeholders with them. FormatArgs scans the format
 * once, copying literal text and resolving indexes. A bare index goes through Plain; one with a
 * pattern goes through AsNumber to FormatNumber, or back to Plain when the argument is not a
 * number. Malformed placeholders are not an error and are copied as they stand.
 */
#include "platform/core/Format.h"

#include <cmath>
#include <cstdio>

namespace platform {
namespace {

std::string TrimG(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string Plain(const FormatArg& a) {
    struct V {
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(uint64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return TrimG("%.7g", static_cast<double>(v)); }
        std::string operator()(double v) const { return TrimG("%.15g", v); }
        std::string operator()(std::string_view v) const { return std::string(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
    };
    return std::visit(V{}, a);
}

// ok tells a real 0 from an argument that is text or a bool. Integers beyond 2^53 may be rounded
// by the conversion.
double AsNumber(const FormatArg& a, bool& ok) {
    ok = true;
    if (auto* i = std::get_if<int64_t>(&a)) return static_cast<double>(*i);
    if (auto* u = std::get_if<uint64_t>(&a)) return static_cast<double>(*u);
    if (auto* f = std::get_if<float>(&a)) return static_cast<double>(*f);
    if (auto* d = std::get_if<double>(&a)) return *d;
    ok = false;
    return 0;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    const size_t dot = pattern.find('.');
    const std::string_view intPart = pattern.substr(0, dot);
    const std::string_view fracPart =
        dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    // The pattern 0.0# gives minInt 1, minFrac 1 and maxFrac 2. Characters other than these are
    // ignored.
    int minInt = 0, minFrac = 0, maxFrac = 0;
    for (char c : intPart) minInt += c == '0';
    for (char c : fracPart) {
        if (c == '0') ++minFrac, ++maxFrac;
        if (c == '#') ++maxFrac;
    }
    // Infinity and NaN have no digits to split, so the pattern is ignored for them.
    if (!std::isfinite(value)) return Plain(value);
    // Halves away from zero, on the decimal text so 2.675 (stored just below) stays 2.67 as printed.
    const double scale = std::pow(10.0, maxFrac);
    double scaled = std::round(std::abs(value) * scale);
    // Tested after rounding, so -0.001 under 0.## prints 0 and not -0.
    const bool negative = value < 0 && scaled != 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", scaled);
    std::string digits = buf;
    // Leaves at least one digit for the whole part: 0.05 with two decimals is scaled to 5, padded
    // to 005 and split into 0 and 05.
    if (static_cast<int>(digits.size()) <= maxFrac) digits.insert(0, maxFrac + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - maxFrac);
    std::string frac = digits.substr(digits.size() - maxFrac);
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
    // Without a 0 before the point a lone zero is dropped, so 0.5 under #.## gives .5.
    if (whole == "0" && minInt == 0) whole.clear();
    while (static_cast<int>(whole.size()) < minInt) whole.insert(0, "0");
    std::string out = negative ? "-" : "";
    out += whole;
    if (!frac.empty()) out += "." + frac;
    // Zero under #.## has lost both its parts by now and would otherwise print as nothing.
    if (out.empty() || out == "-") out = "0";
    return out;
}

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // An unclosed brace ends the scan, and everything from it on is copied literally.
        const size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view placeholder = format.substr(i + 1, close - i - 1);
        const size_t colon = placeholder.find(':');
        const std::string_view indexText = placeholder.substr(0, colon);
        size_t index = 0;
        bool valid = !indexText.empty();
        for (char d : indexText) {
            if (d < '0' || d > '9') valid = false;
            // After a non-digit this number means nothing, but valid is already false and the
            // index goes unused.
            index = index * 10 + static_cast<size_t>(d - '0');
        }
        if (!valid || index >= args.size()) {
            out.append(format.substr(i, close - i + 1));  // left as written, like a missing argument
        } else if (colon == std::string_view::npos) {
            out += Plain(args[index]);
        } else {
            bool numeric = false;
            const double v = AsNumber(args[index], numeric);
            out += numeric ? FormatNumber(v, placeholder.substr(colon + 1)) : Plain(args[index]);
        }
        // Resumes behind the closing brace of the format, so braces inside an inserted argument
        // are not expanded.
        i = close;
    }
    return out;
}

}  // namespace platform
