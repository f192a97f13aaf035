#pragma once
// The app's data directory, the device identifier and the system language.
#include <string>

namespace platform {

class Storage {
public:
    // The persistent data directory (created on first use): the one set with SetDataDir (the
    // --data-dir option), else $TILES_DATA_DIR, else $XDG_DATA_HOME/tiles, else ~/.local/share/tiles.
    static const std::string& DataDir();
    static void SetDataDir(const std::string& dir);
    // A file name inside the data directory.
    static std::string PathOf(const std::string& fileName);

    // Generated once and kept in the data directory ("device_id"): 40 hex digits.
    static std::string DeviceUniqueIdentifier();

    // The system language as the game's tables name it ("English", "Vietnamese", "French",
    // "ChineseSimplified", ...), from $TILES_LANGUAGE or the locale environment (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG); "English" for the C locale, "Unknown" for an unlisted language.
    static std::string SystemLanguage();
    // The same mapping for one locale name such as "vi_VN.UTF-8" or "zh-TW".
    static std::string LanguageOfLocale(const std::string& locale);
};

}  // namespace platform
