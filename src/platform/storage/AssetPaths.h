#pragma once
// Where the files shipped with the game are found: TILES_ASSETS_DIR when set, else `assets` next to
// the program, then the repository's assets/ folder (so tests find hand-written files). Kept apart
// from the loaders in platform/assets so the renderer can find its default font without them.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AssetPaths {
public:
    // The file for `path` trying each extension (and the path as given), or none. Paths that are
    // absolute or climb out of the assets folder with ".." are refused.
    static std::optional<std::string> Resolve(std::string_view path,
                                              std::initializer_list<std::string_view> exts);
    // The folders searched, in order.
    static std::vector<std::string> Roots();
    // Tests: search only this folder (empty: back to the normal search).
    static void SetRootForTesting(std::string root);
    // Relative, without "..", backslashes or NUL: asset paths come from tables and configuration.
    static bool SafeRelative(std::string_view path);
};

}  // namespace platform
