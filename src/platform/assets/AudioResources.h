#pragma once
// Sound resources loaded by path, the way the game names them: "Piano/60" is the piano note of MIDI
// pitch 60. A path is answered by a file under the asset root with a .wav, .ogg or .mp3 ending (the
// build ships Piano/21.ogg ... Piano/108.ogg there), else by the provider registered for its first
// folder ("Piano/" falls back to the piano sample bank, which renders and caches what is missing).
// Results are kept, misses too: a path that gave nothing keeps giving nothing without another try.
//
// Resources::Load<AudioClip>(path) is the same call through the shared resource front.
#include <functional>
#include <string>
#include <string_view>

#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"

namespace platform {

class AudioResources {
public:
    // Gets the rest of the path after the prefix ("60" for "Piano/60"); null when it has nothing.
    using Provider = std::function<AudioClipPtr(std::string_view rest)>;

    // prefix names a first folder with its slash, e.g. "Piano/". An empty provider removes it.
    static void SetProvider(std::string prefix, Provider provider);
    static void SetAssetRoot(std::string dir);
    static const std::string& assetRoot();

    // Null when there is no such sound (main thread).
    static AudioClipPtr Load(std::string_view path);
};

template <>
std::shared_ptr<AudioClip> Resources::Load<AudioClip>(std::string_view path);

}  // namespace platform
