#include "content/WebRequest.h"

#include <algorithm>
#include <map>

#include "content/RemoteConfig.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/render/Sprite.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

using platform::HttpRequest;
using platform::Log;

// Row 0 holds the replacements; the letters of row k become its character k - 1, so row 5 (ó,
// ò...) gives character 4, 'o'. Row 0 needs one character for each later row, in the same order:
// 14 for 14.
const std::array<std::u32string_view, 15> WebRequest::VietnameseSigns = {
    U"aAeEoOuUiIdDyY",
    U"áàạảãâấầậẩẫăắằặẳẵ",
    U"ÁÀẠẢÃÂẤẦẬẨẪĂẮẰẶẲẴ",
    U"éèẹẻẽêếềệểễ",
    U"ÉÈẸẺẼÊẾỀỆỂỄ",
    U"óòọỏõôốồộổỗơớờợởỡ",
    U"ÓÒỌỎÕÔỐỒỘỔỖƠỚỜỢỞỠ",
    U"úùụủũưứừựửữ",
    U"ÚÙỤỦŨƯỨỪỰỬỮ",
    U"íìịỉĩ",
    U"ÍÌỊỈĨ",
    U"đ",
    U"Đ",
    U"ýỳỵỷỹ",
    U"ÝỲỴỶỸ",
};

namespace {

bool IsAsciiAlnum(char c) {
    // Explicit ranges keep the answer independent of the locale and reject the bytes of multi-byte
    // UTF-8 letters.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A local path as a file:// URL; curl decodes the escapes again.
std::string FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, because a negative char would index outside the hex table. A space (0x20) becomes
    // %20, and é (C3 A9) becomes %C3%A9.
    for (unsigned char c : path) {
        if (IsAsciiAlnum(static_cast<char>(c)) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Whether a body can be the file its extension names, so that an error page or a stray answer never
// stands in for a song from then on. Other kinds are kept as they come, when not empty.
bool LooksLikeItsKind(const std::string& extension, std::string_view bytes) {
    // The name says mp3, but any format the decoders recognize is accepted.
    if (extension == "mp3")
        return platform::AudioDecoders::LooksLikeMpeg(bytes) || platform::AudioDecoders::Recognizes(bytes);
    // Standard MIDI files open with these four bytes; a shorter body gives a shorter substr and
    // fails.
    if (extension == "mid") return bytes.substr(0, 4) == "MThd";
    return !bytes.empty();
}

}  // namespace

void WebRequest::OnSecondInstance() {
    Log::Warning("WebRequest: there should be only one; this one stays idle");
}

void WebRequest::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
}

void WebRequest::OnDestroy() { SingletonMono::OnDestroy(); }

void WebRequest::OnRequestFile(std::string uri, std::string key, std::string extension,
                               ProgressCallback onProgress, CompletionCallback onCompleted,
                               std::string requestId) {
    StartCoroutine(IEGetFile(std::move(uri), std::move(key), std::move(extension), std::move(onProgress),
                             std::move(onCompleted), std::move(requestId)));
}

void WebRequest::OnRequestSongMp3(const SongDataModel* song, ProgressCallback onProgress,
                                  CompletionCallback onCompleted, std::string requestId) {
    if (!song) return;
    std::string key = SongKey(*song);
    // The key is copied here because it is still needed for the file name below.
    std::string id = requestId.empty() ? key : std::move(requestId);
    StartCoroutine(IEGetFile(song->urlSongFile.get(), key, "mp3", std::move(onProgress),
                             std::move(onCompleted), std::move(id)));
}

// Parameters are taken by value so that the coroutine owns them across its waits, after the
// caller's strings are gone.
platform::Task WebRequest::IEGetFile(std::string uri, std::string key, std::string extension,
                                     ProgressCallback onProgress, CompletionCallback onCompleted,
                                     std::string requestId) {
    const std::string fileName = CombineFileSong(key, extension);
    const std::string id = requestId.empty() ? key : requestId;
    uri = RemoteConfig::OnContentServer(uri);
    const std::string remote = uri;
    bool local = false;
    if (IsFileExist(fileName)) {
        uri = FileUrl(GetLocalPath(fileName));
        local = true;
    } else if (!platform::Http::IsWebUrl(uri)) {
        // Catalogue addresses are outside input; only the cache is read from the disk.
        Log::Warning("Error: not an http or https address: " + uri);
        co_await platform::NextFrame{};  // failures never complete inside the call
        if (onCompleted) onCompleted(std::nullopt);
        co_return;
    }
    // Two passes at most: `again` is true in the first one alone, so a bad cached file cannot
    // cause endless fetching.
    for (bool again = true;; again = false) {
        platform::AbortUnlessDone guard{HttpRequest::Get(uri)};
        const auto request = guard.request;
        request->Send();
        while (!request->isDone()) {
            // Clamped so that the caller sees values from 0 to 1 whatever the transfer reports.
            if (onProgress) onProgress(std::clamp(request->downloadProgress(), 0.0f, 1.0f));
            co_await platform::NextFrame{};
        }
        if (request->isNetworkError() || request->isHttpError()) {
            Log::Warning("Error: " + request->error());
            if (onCompleted) onCompleted(std::nullopt);
            co_await platform::NextFrame{};
            co_return;
        }
        // Decides about caching and the second fetch, not delivery: a network body that fails the
        // check still reaches the caller.
        const bool usable = LooksLikeItsKind(extension, request->bytes());
        if (local && !usable && again) {
            // A damaged cached file: gone, and fetched once more from the network.
            Log::Warning("Cached file " + fileName + " is not a ." + extension + " file: fetching it again");
            platform::File::Remove(GetLocalPath(fileName));
            uri = remote;
            local = false;
            continue;
        }
        // The loop can end without having reported the full value, so 1 is sent before completion.
        if (onProgress) onProgress(1.0f);
        RequestResult result;
        result.request = request;
        result.id = id;
        result.extension = extension;
        if (onCompleted) onCompleted(std::move(result));
        // Written after the caller has the file: the bytes stay in the request either way.
        if (!local && usable)
            SaveFile(request->bytes(), fileName);
        else if (!local)
            Log::Warning("Not cached: " + remote + " is not a ." + extension + " file");
        co_return;
    }
}

std::shared_ptr<platform::AudioClip> WebRequest::RequestResult::audioClip() const {
    // Decoded on the first call and kept for later ones; while there is no clip, each call tries
    // again.
    if (!clip_ && request) clip_ = platform::Resources::DecodeAudioClip(request->bytes(), request->url());
    return clip_;
}

std::shared_ptr<platform::Sprite> WebRequest::RequestResult::texture() const {
    if (!sprite_ && request) sprite_ = platform::Resources::DecodeSprite(request->bytes(), request->url());
    return sprite_;
}

std::string WebRequest::SongKey(const SongDataModel& song) {
    // The id keeps songs with equal titles and authors apart. Id 7, "Mưa 2" by "An" gives "7_Mưa
    // 2_An", which CombineFileSong turns into "7Ma2An.mp3".
    return std::to_string(song.id) + "_" + song.songName.get() + "_" + song.author.get();
}

// Slashes and dots are dropped along with spaces and accented letters, so catalogue text in a key
// cannot form a path.
std::string WebRequest::ValidateFileName(const std::string& fileName) {
    std::string kept;
    for (char c : fileName)
        if (IsAsciiAlnum(c)) kept += c;
    return kept;
}

std::string WebRequest::CombineFileSong(const std::string& key, const std::string& extension) {
    return ValidateFileName(key) + "." + extension;
}

std::string WebRequest::GetLocalPath(const std::string& fileName) {
    return platform::Storage::PathOf(fileName);
}

bool WebRequest::IsFileExist(const std::string& fileName) {
    return platform::File::Exists(GetLocalPath(fileName));
}

bool WebRequest::SaveFile(std::string_view bytes, const std::string& fileName) {
    const std::string path = GetLocalPath(fileName);
    Log::Debug("Save file: " + path);
    // Written atomically so that an interrupted save does not leave half a file to be found as
    // cached. IEGetFile has already delivered the body, so a failure costs just another download
    // next time.
    auto status = platform::File::WriteAtomic(path, bytes);
    if (!status) {
        Log::Error("Save file error: " + status.error());
        return false;
    }
    return true;
}

std::string WebRequest::RemoveSign4VietnameseString(std::string_view text) {
    // Built once, on the first call, as a lookup from letter to replacement.
    static const std::map<char32_t, char> plain = [] {
        std::map<char32_t, char> m;
        for (size_t k = 1; k < VietnameseSigns.size(); ++k)
            for (char32_t c : VietnameseSigns[k]) m[c] = static_cast<char>(VietnameseSigns[0][k - 1]);
        return m;
    }();
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        char32_t cp;
        if (!platform::Utf8::Next(text, pos, cp)) {
            out.append(text.substr(start, pos - start));  // keep stray bytes as they were
            continue;
        }
        // Code points outside the table keep their original bytes, so "Đường 1" becomes "Duong 1"
        // and other scripts pass unchanged.
        auto it = plain.find(cp);
        if (it != plain.end())
            out += it->second;
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}
