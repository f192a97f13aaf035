/*
 * Turns the settings text into name and value pairs plus warnings, and changes nothing outside the
 * result. Each key is looked up in a fixed table whose kind decides which JSON type and content
 * are accepted. A refused entry costs only itself: it adds a warning and reading goes on, while
 * text that is not a JSON object yields one warning and no values.
 */
#include "app/PageSettings.h"

#include <cmath>

#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"

namespace {

enum class Kind { Address, Text, Seconds };

struct Known {
    const char* name;
    Kind kind;
};

constexpr Known kKnown[] = {
    {"TILES_CLOUD_URL", Kind::Address},        {"TILES_CLOUD_APP_ID", Kind::Text},
    {"TILES_CLOUD_CLIENT_KEY", Kind::Text},    {"TILES_CLOUD_TIMEOUT", Kind::Seconds},
    {"TILES_SCORE_SERVER_URL", Kind::Address},
};

constexpr size_t kMaxValueBytes = 2048;

// Values travel in request headers and addresses: a line break there would start another header.
bool HasControlCharacter(const std::string& text) {
    // The unsigned type matters: as negative chars, the bytes of UTF-8 letters would compare below
    // 0x20 and be refused.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

PageSettings PageSettings::Read(std::string_view json) {
    PageSettings out;
    auto doc = platform::ParseJsonText(std::string(json));
    if (!doc || !doc->is_object()) {
        out.warnings.push_back(std::string(kFile) + " is not a JSON object: the build's settings stay");
        return out;
    }
    for (const auto& [name, value] : doc->items()) {
        const Known* known = nullptr;
        for (const Known& k : kKnown)
            if (name == k.name) known = &k;
        if (!known) {
            out.warnings.push_back(std::string(kFile) + ": unknown setting " + name + ", left out");
            continue;
        }
        std::string text;
        if (known->kind == Kind::Seconds && value.is_number()) {
            const double s = value.get<double>();
            // The value leaves as text with six decimals, so 2.5 becomes "2.500000"; 0, negatives
            // and 601 leave the text empty.
            if (std::isfinite(s) && s > 0 && s <= 600) text = std::to_string(s);
        } else if (known->kind != Kind::Seconds && value.is_string()) {
            text = value.get<std::string>();
            if (text.size() > kMaxValueBytes || HasControlCharacter(text) ||
                (known->kind == Kind::Address && !platform::Http::IsWebUrl(text)))
                text.clear();
        }
        // Empty text is the one mark of refusal, covering a wrong JSON type, a failed check and a
        // value that was an empty string from the start.
        if (text.empty()) {
            out.warnings.push_back(std::string(kFile) + ": " + name +
                                   (known->kind == Kind::Address   ? " must be an http or https address"
                                    : known->kind == Kind::Seconds ? " must be a number of seconds up to 600"
                                                                   : " must be a line of text") +
                                   ", left out");
            continue;
        }
        out.values.emplace_back(name, std::move(text));
    }
    return out;
}
