/*
 * Serves small text files by name. A request is answered from the data directory, else from a file
 * built into the game, else by one download whose bytes are kept for the next call. Load forwards
 * to the instance, LoadCacheOrDowload checks the name and picks the source, and Download runs as a
 * coroutine that reports through callbacks. Paths into the data directory are built from names
 * passed through ValidateFileName. Files are kept as raw bytes; a byte-order mark is removed only
 * from the text handed out.
 */
#include "content/XLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "content/RemoteConfigService.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/crypto/Crypto.h"
#include "platform/net/HttpRequest.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

// Set by the build (cache variable TILES_CIPHER_PASSPHRASE), the browser build's too.
#ifndef TILES_CIPHER_PASSPHRASE
#define TILES_CIPHER_PASSPHRASE ""
#endif

using platform::Log;

namespace {

// Slashes are not in the set, so a kept name cannot point into another directory. '?' passes only
// so that ValidateFileName can turn it into '_'.
bool IsNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '?' || c == '_';
}

// A path that ends in a separator gives "", which the loader rejects. A query stays in the name:
// "a/table.csv?v=2" gives "table.csv?v=2", later stored as "table.csv_v2".
std::string LastSegment(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StripBom(std::string text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

platform::Expected<platform::Crypto::TripleDesKey> KeyOf(std::string_view passphrase) {
    auto digest = platform::Crypto::Md5(passphrase);
    if (!digest) return platform::MakeError(digest.error());
    platform::Crypto::TripleDesKey key;
    std::copy(digest->begin(), digest->end(), key.begin());
    return key;
}

}  // namespace

// A variable that is set but empty counts as unset. VCL takes this value once, during static
// initialization, so a later change of the environment does not reach it.
std::string XLoader::DefaultPassphrase() {
    if (const char* env = std::getenv("TILES_CIPHER_PASSPHRASE"); env && *env) return env;
    return TILES_CIPHER_PASSPHRASE;
}

void XLoader::OnSecondInstance() {
    Log::Warning("XLoader: there should be only one loader; this one stays idle");
}

void XLoader::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
}

void XLoader::OnDestroy() { SingletonMono::OnDestroy(); }

void XLoader::Load(const std::string& path, OnCompleted onCompleted, OnError onError) {
    if (!Instance) {
        if (onError) onError("Instance is null!");
        return;
    }
    Instance->LoadCacheOrDowload(path, std::move(onCompleted), std::move(onError));
}

void XLoader::LoadCacheOrDowload(const std::string& path, OnCompleted onCompleted, OnError onError) {
    if (path.empty()) {
        if (onError) onError("Path is empty!");
        return;
    }
    std::string fileName = LastSegment(path);
    if (fileName.empty()) {
        if (onError) onError("File name is empty!");
        return;
    }
    // The check runs on the validated name because that is the one written: "prefs-.json" loses
    // its '-' and would land on "prefs.json".
    if (IsReservedFileName(ValidateFileName(fileName))) {
        if (onError) onError("File name is reserved for the game's own files: " + fileName);
        return;
    }
    // On a hit the callback runs before this call returns. Built-in files are reported as "cache"
    // too.
    if (auto bytes = LoadAndCacheEmbedFile(fileName)) {
        if (onCompleted) onCompleted(StripBom(std::move(*bytes)), "cache");
        return;
    }
    // The callbacks hold copies of the path and handlers, since the download finishes after this
    // call's arguments are gone.
    StartCoroutine(Download(
        path,
        [path, fileName, onCompleted, onError](const std::string& bytes) {
            // An empty body counts as a failure; once kept, it would be served from the cache on
            // later calls.
            if (bytes.empty()) {
                if (onError) onError("Download file error: result is null!\n" + path);
                return;
            }
            // A failed save is only logged, and the caller still gets the text.
            SaveFile(bytes, fileName);
            if (onCompleted) onCompleted(StripBom(bytes), "online");
        },
        [path, onError](const std::string&) {
            if (onError) onError("Download file error:\n" + path);
        },
        5.0f));
}

// The address is taken by value so that it lives in the coroutine's frame; a reference could
// dangle after the first suspension.
platform::Task XLoader::Download(std::string uri, OnBytes onCompleted, OnError onError, float timeout) {
    platform::AbortUnlessDone guard{platform::HttpRequest::Get(uri)};
    auto& request = guard.request;
    request->SetTimeout(timeout);
    request->SetMaxBodyBytes(platform::Http::downloadLimits().maxTableBytes);  // small texts only
    request->Send();
    co_await platform::Done(*request);
    if (request->isNetworkError() || request->isHttpError()) {
        if (onError) onError(request->error());
    } else if (onCompleted) {
        onCompleted(request->bytes());
    }
}

std::string XLoader::GetLocalPath(const std::string& fileName) {
    return platform::Storage::PathOf(ValidateFileName(fileName));
}

bool XLoader::Exists(const std::string& fileName) {
    std::string name = ValidateFileName(fileName);
    return !name.empty() && platform::File::Exists(platform::Storage::PathOf(name));
}

// Characters outside the allowed set are dropped, so "a b?c-d.txt" becomes "ab_cd.txt". Different
// names can therefore share one file, as "a?b" and "a_b" do. Validating a result again leaves it
// unchanged.
std::string XLoader::ValidateFileName(const std::string& fileName) {
    std::string kept;  // white space is never kept, so a padded name needs no trimming
    for (char c : fileName)
        if (IsNameChar(c)) kept += c == '?' ? '_' : c;
    // "." and ".." would name the data directory or its parent, never a file in the cache.
    if (kept == "." || kept == "..") return "";
    return kept;
}

bool XLoader::IsReservedFileName(std::string_view fileName) {
    const auto lower = [](std::string_view text) {
        std::string s(text);
        // The parameter is unsigned because tolower is undefined for negative char values.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // The profile store (session layer) names its file so; a test holds the two names together.
    static const std::string profile = lower("USERDATA_PROFILE");
    static const std::string config = lower(RemoteConfigService::REMOTE_CONFIG_FILENAME);
    const std::string name = lower(fileName);
    // The profile's backup and the copies kept aside when it is damaged start with its name.
    if (name.rfind(profile, 0) == 0 || name == config || name == "device_id" || name == "prefs.json")
        return true;
    const bool backup = name.size() >= 4 && name.compare(name.size() - 4, 4, ".bak") == 0;
    return backup || platform::File::TempFileOwner(name).has_value();
}

void XLoader::SaveFile(std::string_view data, const std::string& fileName, bool encrypt) {
    if (!encrypt) {
        SaveFile(data, fileName);
        return;
    }
    std::string sealed = Encrypt(data, VCL);
    // Returning before the write leaves a file already stored under this name untouched.
    if (sealed.empty() && !data.empty()) {
        Log::Error("Save file error: the text could not be enciphered");
        return;
    }
    SaveFile(sealed, fileName);
}

void XLoader::SaveFile(std::string_view data, const std::string& fileName) {
    std::string name = ValidateFileName(fileName);
    if (name.empty()) {
        Log::Error("Save file error: no usable file name in \"" + fileName + "\"");
        return;
    }
    // The data directory is made on first use; WriteAtomic leaves either the old or the new file.
    auto status = platform::File::WriteAtomic(platform::Storage::PathOf(name), data);
    if (!status) Log::Error("Save file error: " + status.error());
}

// No value means the file could not be read; a text that does not decipher comes back as "". The
// mark goes first because its bytes are not Base64.
std::optional<std::string> XLoader::LoadFile(const std::string& fileName, bool crypted) {
    auto bytes = LoadFile(fileName);
    if (!bytes) return std::nullopt;
    std::string text = StripBom(std::move(*bytes));
    return crypted ? Decrypt(text, VCL) : text;
}

std::optional<std::string> XLoader::LoadFile(const std::string& fileName) {
    std::string name = ValidateFileName(fileName);
    if (name.empty()) {
        Log::Debug("-----> LoadFile error: no usable file name in \"" + fileName + "\"");
        return std::nullopt;
    }
    auto bytes = platform::File::ReadAll(platform::Storage::PathOf(name));
    if (!bytes) {
        Log::Debug("-----> LoadFile error: " + bytes.error());
        return std::nullopt;
    }
    return std::move(*bytes);
}

// A file that exists but cannot be read falls through to the built-in copy. That copy is then
// saved, so later calls find it in the data directory first.
std::optional<std::string> XLoader::LoadAndCacheEmbedFile(const std::string& fileName) {
    if (Exists(fileName)) {
        if (auto bytes = LoadFile(fileName)) return bytes;
    }
    const Item* item = TryGetEmbedData(fileName);
    if (!item || !item->data) return std::nullopt;
    SaveFile(item->data->text, fileName);
    return item->data->text;
}

// The first matching item is copied into itemsMapper, and later changes to embedItems do not
// affect that name. The returned pointer survives further insertions, since map nodes do not move.
const XLoader::Item* XLoader::TryGetEmbedData(const std::string& fileName) {
    if (auto it = itemsMapper.find(fileName); it != itemsMapper.end()) return &it->second;
    for (const Item& item : embedItems) {
        if (item.fileName != fileName) continue;
        return &itemsMapper.emplace(fileName, item).first->second;
    }
    return nullptr;
}

std::string XLoader::Encrypt(std::string_view text, std::string_view passphrase) {
    std::string ascii;
    ascii.reserve(text.size());
    size_t pos = 0;
    char32_t cp;
    while (pos < text.size()) {
        bool ok = platform::Utf8::Next(text, pos, cp);
        // One decoded character gives one byte, so "é1" becomes "?1" and deciphering cannot bring
        // the "é" back.
        ascii += ok && cp < 0x80 ? static_cast<char>(cp) : '?';
    }
    auto key = KeyOf(passphrase);
    if (!key) return "";
    // Padding always adds 1 to 8 bytes: 5 characters give 8 bytes, and 8 characters give 16.
    auto sealed = platform::Crypto::TripleDesEcbEncrypt(*key, ascii);
    if (!sealed) return "";
    return platform::Crypto::Base64Encode(*sealed);
}

// An enciphered empty text also yields "", so callers cannot tell it from a failure.
std::string XLoader::Decrypt(std::string_view text, std::string_view passphrase) {
    auto bytes = platform::Crypto::Base64Decode(text);
    auto key = KeyOf(passphrase);
    if (!bytes || !key) return "";
    auto plain = platform::Crypto::TripleDesEcbDecrypt(*key, *bytes);
    // A wrong passphrase now and then gives valid padding by chance; what comes out then is
    // noise, not text.
    if (!plain || !platform::Utf8::IsValid(*plain)) return "";
    return std::move(*plain);
}
