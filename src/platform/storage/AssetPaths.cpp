/*
 * Turns a relative asset path into the name of an existing file by trying the candidate folders in
 * order. The list is built anew on each call, so a changed environment variable or test root takes
 * effect at once.
 */
#include "platform/storage/AssetPaths.h"

#include <cstdlib>
#include <filesystem>

#include "platform/storage/File.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

std::string g_testRoot;

std::string ProgramDir() {
#if defined(__linux__)
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
#endif
    return {};
}
}  // namespace

bool AssetPaths::SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    // Whole path parts are compared, so a name such as "a..b" passes.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

std::vector<std::string> AssetPaths::Roots() {
    if (!g_testRoot.empty()) return {g_testRoot};
    std::vector<std::string> roots;
    if (const char* env = std::getenv("TILES_ASSETS_DIR"); env && *env) roots.emplace_back(env);
    // Without /proc/self/exe the directory is empty and this folder is left out.
    if (std::string dir = ProgramDir(); !dir.empty()) roots.push_back(dir + "/assets");
    const std::string source = TILES_SOURCE_DIR;
    if (!source.empty()) roots.push_back(source + "/assets");
    return roots;
}

void AssetPaths::SetRootForTesting(std::string root) { g_testRoot = std::move(root); }

std::optional<std::string> AssetPaths::Resolve(std::string_view path,
                                               std::initializer_list<std::string_view> exts) {
    if (!SafeRelative(path)) return std::nullopt;
    // An earlier folder wins over a better extension: for "ui/font" with ".ttf", both font.ttf and
    // the bare font are tried in one folder before the next.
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

}  // namespace platform
