/*
 * Loads sprites, fonts and text assets by path, with one cache map for each kind. The Load
 * specialisations hand Cached a lambda that resolves the path and builds the object; it runs only
 * when the path is not cached. Failures give null and are not kept, so a later call tries again.
 * The Decode methods work on bytes already in memory and bypass the cache.
 */
#include "platform/assets/Resources.h"

#include <filesystem>
#include <map>

#include "platform/audio/AudioDecoders.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Sprite.h"
#include "platform/storage/AssetPaths.h"
#include "platform/storage/File.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

struct Cache {
    // The transparent std::less<> lets find() take a string_view without building a string for
    // each lookup.
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> texts;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The key is the path as asked for, so two spellings of one file become two entries. Because null
// is not stored, a file that appears later is found, and a missing one is looked up again on every
// call.
template <class T, class Make>
std::shared_ptr<T> Cached(std::map<std::string, std::shared_ptr<T>, std::less<>>& cache,
                          std::string_view path, Make make) {
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<T> made = make();
    if (made) cache.emplace(std::string(path), made);
    return made;
}
}  // namespace

std::vector<std::string> Resources::Roots() { return AssetPaths::Roots(); }

// The same path may name another file under the new root, so the caches must go. Objects already
// handed out live on through their shared pointers. The sound cache of AudioResources is separate
// and is not cleared here.
void Resources::SetRootForTesting(std::string root) {
    AssetPaths::SetRootForTesting(std::move(root));
    auto& c = TheCache();
    c.sprites.clear();
    c.fonts.clear();
    c.texts.clear();
}

std::optional<std::string> Resources::Resolve(std::string_view path,
                                              std::initializer_list<std::string_view> exts) {
    return AssetPaths::Resolve(path, exts);
}

// For pictures that may be absent: testing first gives a quiet null where Load<Sprite> would log a
// warning. A file that exists but does not decode is still logged.
std::shared_ptr<Sprite> Resources::LoadOptionalSprite(std::string_view path) {
    if (path.empty() || !ImageCodec::Current() || !Resolve(path, {".png", ".jpg", ".jpeg"})) return nullptr;
    return Load<Sprite>(path);
}

template <>
std::shared_ptr<Sprite> Resources::Load<Sprite>(std::string_view path) {
    return Cached(TheCache().sprites, path, [&]() -> std::shared_ptr<Sprite> {
        auto file = Resolve(path, {".png", ".jpg", ".jpeg"});
        if (!file) {
            Log::Warning("Resources: no sprite at \"" + std::string(path) + "\"");
            return nullptr;
        }
        ImageCodec* codec = ImageCodec::Current();
        auto bytes = File::ReadAll(*file);
        if (!codec || !bytes) {
            Log::Warning("Resources: cannot read sprite " + *file);
            return nullptr;
        }
        auto bitmap = codec->Decode(*bytes);
        if (!bitmap) {
            Log::Warning("Resources: bad image " + *file + ": " + bitmap.error());
            return nullptr;
        }
        // Named after the file without folder and ending: "UI/star.png" gives "star".
        return Sprite::FromBitmap(std::move(*bitmap), fs::path(*file).stem().string());
    });
}

template <>
std::shared_ptr<Font> Resources::Load<Font>(std::string_view path) {
    return Cached(TheCache().fonts, path, [&]() -> std::shared_ptr<Font> {
        auto file = Resolve(path, {".ttf", ".otf", ".ttc"});
        if (!file) {
            Log::Warning("Resources: no font at \"" + std::string(path) + "\"");
            return nullptr;
        }
        return Font::FromFile(*file);
    });
}

template <>
std::shared_ptr<TextAsset> Resources::Load<TextAsset>(std::string_view path) {
    return Cached(TheCache().texts, path, [&]() -> std::shared_ptr<TextAsset> {
        auto file = Resolve(path, {".txt", ".json", ".bytes", ".csv", ".xml"});
        if (!file) {
            Log::Warning("Resources: no text asset at \"" + std::string(path) + "\"");
            return nullptr;
        }
        auto bytes = File::ReadAll(*file);
        if (!bytes) {
            Log::Warning("Resources: cannot read " + *file + ": " + bytes.error());
            return nullptr;
        }
        auto asset = std::make_shared<TextAsset>();
        asset->name = fs::path(*file).stem().string();
        // The file's bytes as read; nothing is parsed or converted, whatever the ending.
        asset->text = std::move(*bytes);
        return asset;
    });
}

std::shared_ptr<Sprite> Resources::DecodeSprite(std::string_view bytes, const std::string& name) {
    ImageCodec* codec = ImageCodec::Current();
    // A missing decoder becomes an error of the same type as a failed decode, so the one branch
    // below handles both.
    auto bitmap = codec ? codec->Decode(bytes) : Expected<Bitmap>(MakeError("no image decoder"));
    if (!bitmap) {
        Log::Warning("Texture from " + name + " not decoded: " + bitmap.error());
        return nullptr;
    }
    return Sprite::FromBitmap(std::move(*bitmap), name);
}

// Each call decodes again and the clip is not kept here; the caller's pointer is what holds it.
std::shared_ptr<AudioClip> Resources::DecodeAudioClip(std::string_view bytes, const std::string& name) {
    auto clip = AudioDecoders::DecodeBytes(bytes, name);
    if (!clip) {
        Log::Warning("Audio clip from " + name + " not decoded: " + clip.error());
        return nullptr;
    }
    // *clip is part of a local, not a local itself, so without the move the pointer would be
    // copied.
    return std::move(*clip);
}

// A count of 1 means that only the cache still holds the object; a sprite used by one image counts
// 2 and stays. Weak pointers do not count, so they do not save an entry. A dropped asset is read
// from its file again at the next Load.
void Resources::UnloadUnusedAssets() {
    auto& c = TheCache();
    std::erase_if(c.sprites, [](auto& kv) { return kv.second.use_count() == 1; });
    std::erase_if(c.fonts, [](auto& kv) { return kv.second.use_count() == 1; });
    std::erase_if(c.texts, [](auto& kv) { return kv.second.use_count() == 1; });
}

}  // namespace platform
