#include "content/BuiltinAssets.h"

#include <cstdlib>
#include <filesystem>

#include "platform/storage/File.h"

namespace {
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
    if (!ec) {
        const fs::path beside = exe.parent_path() / "assets";
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    return std::string(TILES_SOURCE_DIR) + "/assets";
}

std::optional<std::string> BuiltinAssets::LoadText(const std::string& path) {
    if (CurrentLoader()) return CurrentLoader()(path);
    // Asset paths are fixed names in the code; anything climbing out of the folder is refused.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return std::nullopt;
    auto text = platform::File::ReadAll(AssetsDir() + "/" + path);
    if (!text) return std::nullopt;
    return std::move(*text);
}

void BuiltinAssets::SetLoader(Loader loader) { CurrentLoader() = std::move(loader); }
