#pragma once
// Turns the bytes of a sound file into a clip. WAV is read here; the desktop back end adds MP3 and
// Ogg Vorbis (InstallDesktopAudio), a browser build would add its own.
#include <functional>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Expected.h"

namespace platform {

class AudioDecoders {
public:
    // A decoded clip holds at most this many samples (all channels): a 2 GB allocation at worst.
    static constexpr size_t kMaxSamples = 256ull * 1024 * 1024;

    using Sniff = bool (*)(std::string_view bytes);
    using Decode = std::function<Expected<AudioClipPtr>(std::string_view bytes, std::string name)>;

    // A later registration of the same kind replaces the earlier one.
    static void Register(std::string kind, Sniff sniff, Decode decode);

    // Whether the bytes start like an MPEG audio file (an ID3 tag or a frame header); needs no decoder.
    static bool LooksLikeMpeg(std::string_view bytes);
    // Whether a registered decoder would take the bytes (by their first bytes, as DecodeBytes picks).
    static bool Recognizes(std::string_view bytes);

    // Picks the decoder by the file's first bytes, not by its name.
    static Expected<AudioClipPtr> DecodeBytes(std::string_view bytes, std::string name);
    static Expected<AudioClipPtr> DecodeFile(const std::string& path);

    // Decodes where a back end can only decode asynchronously (the browser's MP3 decoder): `done`
    // runs on the main thread, at once or on a later frame. Without an installed async decoder it is
    // DecodeBytes, answered at once.
    using Done = std::function<void(Expected<AudioClipPtr>)>;
    using AsyncDecode = std::function<void(std::string bytes, std::string name, Done done)>;
    static void SetAsyncDecoder(AsyncDecode decode);
    static void DecodeBytesAsync(std::string bytes, std::string name, Done done);
};

}  // namespace platform
