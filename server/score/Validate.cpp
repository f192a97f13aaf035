/*
 * Turns the text a client posts into an Entry, or into the reason for refusing it. ParseClientInfo
 * checks size, JSON form, id, name, sub and score in that order and stops at the first failure, so
 * a post yields one error at most. Names and mottos pass through CleanText, which walks the text
 * code point by code point with NextCodePoint, once to find the ends and once to check what is
 * left. IsValidDay stands apart from posts and serves callers that take a day as text. Nothing
 * here keeps state between calls.
 */
#include "Validate.h"

#include <cmath>
#include <optional>

#include "platform/serial/Json.h"

namespace score {
namespace {

// Decodes one UTF-8 sequence at text[i]; false for a malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, size_t& i, char32_t& cp) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    size_t n;
    if (b0 < 0x80) {
        cp = b0;
        n = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // The lead byte gives its low bits and the length. For C3 A9, 0xC3 leaves 3, and the loop
        // below makes (3 << 6) | 0x29 = 0xE9.
        cp = b0 & 0x1F;
        n = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        n = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        n = 4;
    } else {
        return false;
    }
    // Must precede the loop, which would otherwise read past the end of a sequence that is cut
    // short.
    if (i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // The index moves only on success; after a failure it still points at the bad sequence.
    i += n;
    return true;
}

bool IsSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

// The line and paragraph separators U+2028 and U+2029 count as controls too, so accepted text
// stays on one line.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::optional<std::string> CleanText(std::string_view text, size_t maxChars) {
    // Trim first (white space at the ends may include tabs and line breaks), then check the rest.
    size_t begin = text.size(), end = 0, chars = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        char32_t cp;
        if (!NextCodePoint(text, i, cp)) return std::nullopt;
        if (!IsSpace(cp)) {
            // begin equal to text.size() means that nothing but white space has been seen. For "
            // ab c " begin becomes 2 and end 6, which keeps "ab c" with its inner space.
            if (begin == text.size()) begin = at;
            end = i;
        }
    }
    if (begin == text.size()) return std::string();
    std::string_view kept = text.substr(begin, end - begin);
    for (size_t i = 0; i < kept.size();) {
        char32_t cp;
        // The result can be ignored: the first pass has decoded these same bytes, and the cut
        // falls between code points.
        NextCodePoint(kept, i, cp);
        // The limit counts code points, not bytes, so a two-byte letter counts once.
        if (IsControl(cp) || ++chars > maxChars) return std::nullopt;
    }
    return std::string(kept);
}

bool IsValidDeviceId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The fixed width with leading zeros matters beyond the check itself, because the store compares
// and sorts days as text.
bool IsValidDay(std::string_view day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (size_t k = 0; k < lengths[p]; ++k) {
            const char c = day[starts[p] + k];
            if (c < '0' || c > '9') return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    const int y = parts[0], m = parts[1], d = parts[2];
    if (y < 2000 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 2100 is not, so 2024-02-29 passes and 2023-02-29 does not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

Parsed ParseClientInfo(std::string_view json, const Limits& limits) {
    Parsed out;
    if (json.size() > limits.maxBodyBytes) {
        out.error = "data is too long";
        return out;
    }
    const auto parsed = platform::ParseJsonText(json);
    if (!parsed || !parsed->is_object()) {
        out.error = "data is not a JSON object";
        return out;
    }
    const platform::Json& doc = *parsed;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const platform::Json* v = doc.find(key);
        if (!v || !v->is_string()) return std::nullopt;
        return v->get<std::string>();
    };
    Entry e;
    const std::optional<std::string> id = text("id");
    if (!id || !IsValidDeviceId(*id)) {
        out.error = "id is missing or malformed";
        return out;
    }
    e.id = *id;

    const std::optional<std::string> name = text("name");
    auto cleanName = name ? CleanText(*name, limits.maxNameChars) : std::nullopt;
    if (!cleanName || cleanName->empty()) {
        out.error = "name must be 1 to " + std::to_string(limits.maxNameChars) +
                    " characters of text without control characters";
        return out;
    }
    e.name = std::move(*cleanName);

    const platform::Json* sub = doc.find("sub");
    // A missing or null sub leaves the entry's default; a value of another type is refused.
    if (sub && !sub->is_null()) {
        auto cleanSub =
            sub->is_string() ? CleanText(sub->get<std::string>(), limits.maxSubChars) : std::nullopt;
        if (!cleanSub) {
            out.error = "sub must be at most " + std::to_string(limits.maxSubChars) +
                        " characters of text without control characters";
            return out;
        }
        e.sub = std::move(*cleanSub);
    }

    const platform::Json* sc = doc.find("score");
    if (!sc || !sc->is_number()) {
        out.error = "score must be a whole number";
        return out;
    }
    const double value = sc->get<double>();
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    // The check also makes the later cast to int32_t fit.
    if (!(value >= 0 && value <= limits.maxScore)) {
        out.error = "score must be from 0 to " + std::to_string(limits.maxScore);
        return out;
    }
    // A score written as 500.0 is accepted as 500, while 500.5 is refused.
    if (value != std::floor(value)) {
        out.error = "score must be a whole number";
        return out;
    }
    e.score = static_cast<int32_t>(value);
    out.entry = std::move(e);
    return out;
}

}  // namespace score
