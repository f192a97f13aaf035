#include "platform/serial/Json.h"

namespace platform {

Expected<Json> ParseJsonText(std::string_view text) {
    // Containers nested deeper than this are refused before they are built: the whole document is
    // still scanned, but nothing under the first too-deep level is kept, so hostile nesting costs
    // neither stack nor memory. No document the game reads comes near it.
    constexpr int kMaxDepth = 64;
    bool tooDeep = false;
    auto limitDepth = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    Json j = Json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/false);
    if (tooDeep)
        return MakeError("not valid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (j.is_discarded()) return MakeError("not valid JSON");
    return j;
}

}  // namespace platform
