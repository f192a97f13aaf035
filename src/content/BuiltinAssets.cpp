/*
 * Reads the game's shipped texts through one replaceable loader, falling back to files under
 * AssetsDir. LoadManifest goes through LoadText as well, so a loader set with SetLoader also
 * supplies the manifest. The loader is shared static state, so it has to be set before the first
 * read that should use it.
 */
#include "content/BuiltinAssets.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"

namespace {
// A local static is built on first call, so SetLoader works even from another file's static
// initialiser.
BuiltinAssets::Loader& CurrentLoader() {
    static BuiltinAssets::Loader loader;
    return loader;
}
}  // namespace

std::string BuiltinAssets::AssetsDir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("TILES_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, ec is set and the source tree's folder is used.
    if (!ec) {
        const fs::path beside = exe.parent_path() / "assets";
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    return std::string(TILES_SOURCE_DIR) + "/assets";
}

std::optional<std::string> BuiltinAssets::LoadText(const std::string& path) {
    // A replaced loader gets the path as given; the checks below apply to the file loader alone.
    if (CurrentLoader()) return CurrentLoader()(path);
    // Asset paths are fixed names in the code; anything climbing out of the folder is refused.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return std::nullopt;
    auto text = platform::File::ReadAll(AssetsDir() + "/" + path);
    if (!text) return std::nullopt;
    return std::move(*text);
}

void BuiltinAssets::SetLoader(Loader loader) { CurrentLoader() = std::move(loader); }

BuiltinAssets::Manifest BuiltinAssets::LoadManifest() {
    Manifest manifest;
    auto text = LoadText(MANIFEST);
    if (!text) return manifest;
    auto j = platform::ParseJsonText(*text);
    if (!j || !j->is_object()) {
        platform::Log::Warning(std::string("Built-in file list ") + MANIFEST + " is not a JSON object");
        return manifest;
    }
    // Each field is taken on its own: a missing or wrongly typed one keeps its default path while
    // the others still load.
    if (const platform::Json* v = j->find("songTxt"); v && v->is_string())
        manifest.songTxt = v->get<std::string>();
    if (const platform::Json* v = j->find("remoteConfig"); v && v->is_string())
        manifest.remoteConfig = v->get<std::string>();
    if (const platform::Json* v = j->find("localizationTxt"); v && v->is_string())
        manifest.localizationTxt = v->get<std::string>();
    if (const platform::Json* v = j->find("embedData"); v && v->is_array()) {
        for (const auto& e : v->elements()) {
            // Presence is tested before type, so the lookups by name only touch members that
            // exist; a malformed entry is skipped.
            if (!e.is_object() || !e.contains("fileName") || !e.contains("path") ||
                !e["fileName"].is_string() || !e["path"].is_string())
                continue;
            manifest.embedData.push_back({e["fileName"].get<std::string>(), e["path"].get<std::string>()});
        }
    }
    return manifest;
}
