#pragma once
// MP3 through the browser's own decoder (decodeAudioData), which is asynchronous: DecodeAsync hands
// the clip over on a later frame. Decoded clips are kept by their bytes, so the synchronous decoder
// registered for "mp3" (InstallWebAudio, WebAudio.h) finds any clip decoded ahead, and refuses the rest with
// a reason instead of blocking the page.
#include <functional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Expected.h"

namespace platform {

class BrowserMp3 {
public:
    using Done = std::function<void(Expected<AudioClipPtr>)>;
    // Decodes at `sampleRate` (the mixer's rate: the browser resamples).
    static void DecodeAsync(std::string bytes, std::string name, int sampleRate, Done done);
    static Expected<AudioClipPtr> DecodeDecoded(std::string_view bytes, std::string name);
    static bool LooksLikeMp3(std::string_view bytes);
};

}  // namespace platform
