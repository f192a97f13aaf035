/*
 * Downloads one Ogg file per pitch into a cache folder and serves "Piano/" lookups from it. Begin
 * lists the pitches missing on disk in waiting_; Update then moves them through running_ to
 * storage, and a pitch leaves running_ whether its request succeeded or failed. Once both lists
 * are empty, the provider is installed a second time. Begin has to run first, as Update does
 * nothing until begun_ is set.
 */
#include "platform/audio/web/WebPianoSamples.h"

#include <algorithm>
#include <charconv>

#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/storage/File.h"

namespace platform {

std::string WebPianoSamples::PathOf(int pitch) const {
    return cacheDir_ + "/" + std::to_string(pitch) + ".ogg";
}

void WebPianoSamples::Begin(std::string baseUrl, std::string cacheDir) {
    baseUrl_ = std::move(baseUrl);
    cacheDir_ = std::move(cacheDir);
    if (auto st = File::CreateDirectories(cacheDir_); !st) Log::Warning("piano samples: " + st.error());
    waiting_.clear();
    for (int pitch = kHighest; pitch >= kLowest; --pitch)  // popped from the back: low notes first
        if (!File::Exists(PathOf(pitch))) waiting_.push_back(pitch);
    begun_ = true;
    announced_ = false;
    InstallProvider();
}

// Answers from the folder: notes stored on an earlier visit play at once. Setting it again clears
// the sound cache, misses included.
void WebPianoSamples::InstallProvider() {
    // The lambda keeps a raw this and reads the folder at lookup time, so a note stored after
    // installation can be found without any list being updated.
    AudioResources::SetProvider("Piano/", [this](std::string_view rest) -> AudioClipPtr {
        int pitch = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pitch);
        // The whole remainder must be a number in range: "60" passes, while "60x", "20" and "109"
        // give null.
        if (ec != std::errc() || end != rest.data() + rest.size() || pitch < kLowest || pitch > kHighest)
            return nullptr;
        if (!File::Exists(PathOf(pitch))) return nullptr;
        auto clip = AudioDecoders::DecodeFile(PathOf(pitch));
        if (!clip) {
            Log::Warning("piano sample " + std::to_string(pitch) + ": " + clip.error());
            return nullptr;
        }
        return *clip;
    });
}

void WebPianoSamples::OnDestroy() {
    // The provider points back at this component, so it must not stay installed after it; without
    // Begin there is none of ours to remove.
    if (begun_) AudioResources::SetProvider("Piano/", nullptr);
}

void WebPianoSamples::Update() {
    if (!begun_) return;
    for (auto it = running_.begin(); it != running_.end();) {
        if (!it->request->isDone()) {
            ++it;
            continue;
        }
        const HttpRequest& r = *it->request;
        // A body that is no Ogg file (an error page) is not stored: it would be kept forever.
        if (r.isNetworkError() || r.isHttpError() || r.bytes().compare(0, 4, "OggS") != 0) {
            Log::Warning("piano sample " + std::to_string(it->pitch) + ": " +
                         (r.error().empty() ? "not an Ogg file" : r.error()));
            ++failed_;
        } else if (auto st = File::WriteAtomic(PathOf(it->pitch), r.bytes()); !st) {
            Log::Warning("piano sample " + std::to_string(it->pitch) + ": " + st.error());
            ++failed_;
        } else {
            ++fetched_;
        }
        // erase destroys the request that r refers to, so r is last used above, and it returns the
        // next element, so the loop does not advance here.
        it = running_.erase(it);
    }
    // Tops up to kParallel requests. A failed pitch is not put back in waiting_, so ready() is
    // reached even when some notes failed.
    while (running_.size() < kParallel && !waiting_.empty()) {
        const int pitch = waiting_.back();
        waiting_.pop_back();
        auto request = HttpRequest::Get(baseUrl_ + std::to_string(pitch) + ".ogg");
        request->SetTimeout(60);
        request->Send();
        running_.push_back({pitch, std::move(request)});
    }
    if (ready() && !announced_) {
        announced_ = true;
        InstallProvider();  // forgets the notes looked up while they were missing
        if (failed_)
            Log::Warning("piano samples: " + std::to_string(failed_) + " notes could not be fetched");
    }
}

}  // namespace platform
