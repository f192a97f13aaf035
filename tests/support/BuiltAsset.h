#pragma once
// A file or folder of the built assets, which the build puts beside the program.
#include <filesystem>
#include <string>

inline std::string BuiltAsset(const std::string& sub) {
    return (std::filesystem::path(TILES_BINARY).parent_path() / "assets" / sub).string();
}
