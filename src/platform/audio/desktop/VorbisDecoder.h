#pragma once
// Ogg Vorbis to PCM with stb_vorbis.
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Expected.h"

namespace platform {

class VorbisDecoder {
public:
    static bool LooksLikeOgg(std::string_view bytes);
    static Expected<AudioClipPtr> Decode(std::string_view bytes, std::string name);
};

}  // namespace platform
