#pragma once
// Text files shipped with the game, by path inside the assets folder ("tables/songs.txt"). The
// loader can be replaced (the engine's resource store, in-memory tables in tests).
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BuiltinAssets {
public:
    using Loader = std::function<std::optional<std::string>(const std::string& path)>;

    // The asset's text, or none when it is missing.
    static std::optional<std::string> LoadText(const std::string& path);
    // Null restores the default loader (files under AssetsDir()).
    static void SetLoader(Loader loader);
    // $TILES_ASSETS_DIR, else "assets" next to the program, else the source tree's assets folder.
    static std::string AssetsDir();

    // What the build lists in "embed.json": the built-in catalogue table, the built-in remote
    // configuration, the built-in localization table and the files built in under their cache names. Paths
    // are inside the assets.
    struct EmbedFile {
        std::string fileName;
        std::string path;
    };
    struct Manifest {
        std::string songTxt = SONG_TABLE;
        std::string remoteConfig = REMOTE_CONFIG;
        std::string localizationTxt = LOCALIZATION_TABLE;
        std::vector<EmbedFile> embedData;
    };
    // The manifest, or the default paths when there is none (a broken one is logged).
    static Manifest LoadManifest();

    static constexpr const char* MANIFEST = "embed.json";
    static constexpr const char* SONG_TABLE = "content/data/Configs/songdata_global.txt";
    static constexpr const char* REMOTE_CONFIG = "remote_config.json";
    static constexpr const char* LOCALIZATION_TABLE = "content/data/Configs/localization.txt";
};
