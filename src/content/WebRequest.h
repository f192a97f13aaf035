#pragma once
// Song files (MP3, MIDI) and images by cache key: read from the data directory through a file://
// request when cached, else downloaded and then kept. The caller takes the bytes from the finished
// request, or the result's audio clip or texture, decoded from them on first use.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/SongDataModel.h"
#include "platform/core/Component.h"
#include "platform/core/SingletonMono.h"
#include "platform/net/HttpRequest.h"

namespace platform {
class AudioClip;
class Sprite;
}  // namespace platform

class WebRequest : public platform::SingletonMono<WebRequest> {
public:
    struct RequestResult {
        std::shared_ptr<platform::HttpRequest> request;  // done, without error
        std::string id;
        std::string extension;  // as asked for: "mp3", "png", "mid", ...

        // The body as a sound or a picture, decoded once (decoders go by the bytes); null when it
        // does not decode, the reason logged.
        std::shared_ptr<platform::AudioClip> audioClip() const;
        std::shared_ptr<platform::Sprite> texture() const;

        // The decoded body, kept by the calls above.
        mutable std::shared_ptr<platform::AudioClip> clip_;
        mutable std::shared_ptr<platform::Sprite> sprite_;
    };
    // 0..1, once per frame while the file comes in.
    using ProgressCallback = std::function<void(float progress)>;
    // The result, or none on failure.
    using CompletionCallback = std::function<void(std::optional<RequestResult> result)>;

    // Entry 0 holds the plain letters; every character of entry k becomes character k - 1 of entry 0.
    static const std::array<std::u32string_view, 15> VietnameseSigns;

    void Awake() override;
    void OnDestroy() override;
    void OnSecondInstance() override;

    void OnRequestFile(std::string uri, std::string key, std::string extension, ProgressCallback onProgress,
                       CompletionCallback onCompleted, std::string requestId);
    // Does nothing without a song; the request id defaults to the song's key.
    void OnRequestSongMp3(const SongDataModel* song, ProgressCallback onProgress,
                          CompletionCallback onCompleted, std::string requestId);
    platform::Task IEGetFile(std::string uri, std::string key, std::string extension,
                             ProgressCallback onProgress, CompletionCallback onCompleted,
                             std::string requestId);

    // The song's cache key: id, name and author joined with "_".
    static std::string SongKey(const SongDataModel& song);
    static std::string ValidateFileName(const std::string& fileName);
    static std::string CombineFileSong(const std::string& key, const std::string& extension);
    static std::string GetLocalPath(const std::string& fileName);
    static bool IsFileExist(const std::string& fileName);
    // True when written (atomically: a cut-off write never leaves a partial file).
    static bool SaveFile(std::string_view bytes, const std::string& fileName);
    static std::string RemoveSign4VietnameseString(std::string_view text);
};
