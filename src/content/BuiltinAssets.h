#pragma once
// Text files shipped with the game, by path inside the assets folder ("tables/songs.txt"). The
// loader can be replaced (the engine's resource store, in-memory tables in tests).
#include <functional>
#include <optional>
#include <string>

class BuiltinAssets {
public:
    using Loader = std::function<std::optional<std::string>(const std::string& path)>;

    // The asset's text, or none when it is missing.
    static std::optional<std::string> LoadText(const std::string& path);
    // Null restores the default loader (files under AssetsDir()).
    static void SetLoader(Loader loader);
    // $TILES_ASSETS_DIR, else "assets" next to the program, else the source tree's assets folder.
    static std::string AssetsDir();

    static constexpr const char* SONG_TABLE = "tables/songs.txt";
    static constexpr const char* REMOTE_CONFIG = "tables/remote_config.json";
};
