#pragma once
// MP3 to PCM with libmpg123, gapless (the encoder's padding is cut when the file says how much).
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Expected.h"

namespace platform {

class Mp3Decoder {
public:
    static bool LooksLikeMp3(std::string_view bytes);
    static Expected<AudioClipPtr> Decode(std::string_view bytes, std::string name);
};

}  // namespace platform
