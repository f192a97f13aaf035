/*
 * Decodes a whole Ogg Vorbis file from memory into one interleaved float clip. The stream is
 * opened, its format checked, its samples gathered chunk by chunk, and the result handed to
 * AudioClip. Each return after a successful open closes the decoder first.
 */
#include "platform/audio/desktop/VorbisDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <vector>

#include "platform/audio/AudioDecoders.h"

namespace platform {

bool VorbisDecoder::LooksLikeOgg(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == "OggS";
}

Expected<AudioClipPtr> VorbisDecoder::Decode(std::string_view bytes, std::string name) {
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return MakeError("Ogg file too large");
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &err, nullptr);
    if (!v) return MakeError("not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(err) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    if (channels <= 0 || info.sample_rate == 0) {
        stb_vorbis_close(v);
        return MakeError("Ogg Vorbis stream without audio");
    }
    std::vector<float> pcm;
    std::vector<float> chunk(4096 * static_cast<size_t>(channels));
    for (;;) {
        // The size passed in counts floats, but the result counts frames per channel: 1000 stereo
        // frames mean 2000 floats in chunk. Zero ends the loop.
        const int frames = stb_vorbis_get_samples_float_interleaved(v, channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        // Checked before the insert, so pcm never grows past the limit, which counts samples over
        // all channels.
        if (pcm.size() + static_cast<size_t>(frames) * channels > AudioDecoders::kMaxSamples) {
            stb_vorbis_close(v);
            return MakeError("Ogg file too long");
        }
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(frames) * channels);
    }
    stb_vorbis_close(v);
    if (pcm.empty()) return MakeError("Ogg Vorbis stream has no samples");
    auto clip =
        AudioClip::Create(std::move(name), channels, static_cast<int>(info.sample_rate), std::move(pcm));
    if (!clip) return MakeError("Ogg gave unusable audio");
    return clip;
}

}  // namespace platform
