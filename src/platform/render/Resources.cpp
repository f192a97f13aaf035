/*
 * Finds asset files by relative path and loads them as shared sprites, fonts and texts. A Load
 * call looks in the cache for its type, and on a miss goes through Resolve, which tries the roots
 * in order, then reads and decodes the file. Failures return null. The cache holds one reference
 * to each asset it stores, and UnloadUnusedAssets relies on that count.
 */
#include "platform/render/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Sprite.h"
#include "platform/storage/File.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// When not empty, this replaces the whole list of roots, so lookups cannot fall through to the
// real assets.
std::string g_testRoot;

// std::less<> lets find take a string_view, so a cache hit builds no temporary string.
struct Cache {
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> texts;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::string ProgramDir() {
#if defined(__linux__)
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
#endif
    return {};
}

// Asset paths come from tables and configuration too: keep them inside the assets folder.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    // Compares whole path components: "a/../b" is refused, while "a..b/c" is accepted.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

// The key is the path as the caller wrote it, so "icon" and "icon.png" are separate entries even
// when they resolve to one file. A null result is not stored: the next call tries again, and logs
// its warning again.
template <class T, class Make>
std::shared_ptr<T> Cached(std::map<std::string, std::shared_ptr<T>, std::less<>>& cache,
                          std::string_view path, Make make) {
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<T> made = make();
    if (made) cache.emplace(std::string(path), made);
    return made;
}
}  // namespace

// Order is priority: the environment variable, then the folder beside the program, then the source
// tree. The list is built anew on each call, so a changed variable takes effect for paths not
// cached yet.
std::vector<std::string> Resources::Roots() {
    if (!g_testRoot.empty()) return {g_testRoot};
    std::vector<std::string> roots;
    if (const char* env = std::getenv("TILES_ASSETS_DIR"); env && *env) roots.emplace_back(env);
    if (std::string dir = ProgramDir(); !dir.empty()) roots.push_back(dir + "/assets");
    const std::string source = TILES_SOURCE_DIR;
    if (!source.empty()) roots.push_back(source + "/assets");
    return roots;
}

void Resources::SetRootForTesting(std::string root) {
    g_testRoot = std::move(root);
    // Cache keys do not include the root, so entries from the old root would otherwise still be
    // returned. Assets that callers hold stay alive.
    auto& c = TheCache();
    c.sprites.clear();
    c.fonts.clear();
    c.texts.clear();
}

std::optional<std::string> Resources::Resolve(std::string_view path,
                                              std::initializer_list<std::string_view> exts) {
    if (!SafeRelative(path)) return std::nullopt;
    // One root is tried completely before the next. For "ui/ok" with {".png", ".jpg"} the order is
    // ui/ok.png, ui/ok.jpg, then ui/ok itself, which is how a path that already has its extension
    // is found.
    for (const std::string& root : Roots()) {
        const std::string base = root + "/" + std::string(path);
        for (std::string_view ext : exts) {
            const std::string candidate = base + std::string(ext);
            if (File::Exists(candidate)) return candidate;
        }
        if (File::Exists(base)) return base;
    }
    return std::nullopt;
}

// Probes before loading, so an absent file or missing codec gives null without the warning Load
// would log.
std::shared_ptr<Sprite> Resources::LoadOptionalSprite(std::string_view path) {
    if (path.empty() || !ImageCodec::Current() || !Resolve(path, {".png"})) return nullptr;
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
        // The sprite is named after the file without folder or extension: "ui/ok.png" becomes
        // "ok".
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
        asset->text = std::move(*bytes);
        return asset;
    });
}

// A use count of 1 means the cache holds the last reference. Raw or weak pointers do not count, so
// an asset reached through those alone is dropped here.
void Resources::UnloadUnusedAssets() {
    auto& c = TheCache();
    std::erase_if(c.sprites, [](auto& kv) { return kv.second.use_count() == 1; });
    std::erase_if(c.fonts, [](auto& kv) { return kv.second.use_count() == 1; });
    std::erase_if(c.texts, [](auto& kv) { return kv.second.use_count() == 1; });
}

}  // namespace platform
