/*
 * Finds a sound by path: in the cache, then as a file under the asset root, then from a provider
 * with a matching prefix. All of them share one static State that has no lock. Changing the root
 * or a provider empties the whole cache, since kept clips and kept misses may no longer be right.
 */
#include "platform/assets/AudioResources.h"

#include <map>
#include <vector>

#include "platform/audio/AudioDecoders.h"
#include "platform/core/Log.h"
#include "platform/storage/File.h"

namespace platform {

namespace {

struct State {
    std::vector<std::pair<std::string, AudioResources::Provider>> providers;
    std::string assetRoot;
    std::map<std::string, AudioClipPtr, std::less<>> cache;
};

State& S() {
    static State s;
    return s;
}

// Asset paths are relative and stay inside the root.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // "Piano/60" is checked as "Piano" and "60"; start then becomes 9, past the size of 8. The
    // `<=` gives "Piano/" one more, empty part, so a trailing slash is refused.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void AudioResources::SetProvider(std::string prefix, Provider provider) {
    auto& ps = S().providers;
    // Removing first keeps one provider per prefix, and is all that an empty provider needs.
    std::erase_if(ps, [&](const auto& p) { return p.first == prefix; });
    if (provider) ps.emplace_back(std::move(prefix), std::move(provider));
    S().cache.clear();
}

void AudioResources::SetAssetRoot(std::string dir) {
    S().assetRoot = std::move(dir);
    S().cache.clear();
}

const std::string& AudioResources::assetRoot() { return S().assetRoot; }

AudioClipPtr AudioResources::Load(std::string_view path) {
    State& s = S();
    if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
    // Sounds shipped with the game come first; a provider makes what the assets lack.
    AudioClipPtr clip;
    if (!s.assetRoot.empty() && SafeRelative(path)) {
        // A file that does not decode is logged and the next ending tried; after the last one the
        // providers get their turn.
        for (const char* ext : {".wav", ".ogg", ".mp3"}) {
            const std::string file = s.assetRoot + "/" + std::string(path) + ext;
            if (!File::Exists(file)) continue;
            auto decoded = AudioDecoders::DecodeFile(file);
            if (decoded) {
                clip = std::move(*decoded);
                break;
            }
            Log::Warning("audio resource " + file + ": " + decoded.error());
        }
    }
    if (!clip)
        for (const auto& [prefix, provider] : s.providers)
            if (path.substr(0, prefix.size()) == prefix) {
                // The first matching prefix in order of registration decides, even when its
                // provider returns null.
                clip = provider(path.substr(prefix.size()));
                break;
            }
    if (!clip) Log::Debug("audio resource not found: " + std::string(path));
    s.cache.emplace(std::string(path), clip);
    return clip;
}

template <>
std::shared_ptr<AudioClip> Resources::Load<AudioClip>(std::string_view path) {
    return AudioResources::Load(path);
}

}  // namespace platform
