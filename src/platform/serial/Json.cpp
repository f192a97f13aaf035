#include "platform/serial/Json.h"

namespace platform {

Expected<Json> ParseJsonText(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return MakeError("not valid JSON");
    return j;
}

}  // namespace platform
