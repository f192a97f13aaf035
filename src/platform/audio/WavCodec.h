#pragma once
// RIFF/WAVE reading and writing. Reads PCM of 8, 16, 24 and 32 bits and IEEE float of 32 and 64 bits
// (plain or extensible headers); writes 16-bit PCM or 32-bit float.
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Expected.h"

namespace platform {

enum class WavSampleFormat { Pcm16, Float32 };

class WavCodec {
public:
    static bool LooksLikeWav(std::string_view bytes);
    static Expected<AudioClipPtr> Decode(std::string_view bytes, std::string name);
    static std::string Encode(const float* interleaved, int64_t frames, int channels, int frequency,
                              WavSampleFormat format = WavSampleFormat::Pcm16);
    static std::string Encode(const AudioClip& clip, WavSampleFormat format = WavSampleFormat::Pcm16) {
        return Encode(clip.data(), clip.samples(), clip.channels(), clip.frequency(), format);
    }
};

}  // namespace platform
