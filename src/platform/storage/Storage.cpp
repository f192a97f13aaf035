/*
 * Finds where the app keeps its files, which device it runs on and which language the system uses.
 * DataDir() settles the directory on first use and creates it, and PathOf() goes through it, so
 * asking for a path is enough to have the folder attempted. The device identifier is a small file
 * in that folder. SystemLanguage() picks one environment variable and leaves the mapping to
 * LanguageOfLocale(). The directory is shared state in two globals with no locking.
 */
#include "platform/storage/Storage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/core/Log.h"
#include "platform/storage/File.h"

namespace platform {
namespace {

std::string g_dataDir;
std::string g_createdDir;  // made on disk once per path: DataDir() is asked on every file access

// Unset and empty variables both give an empty text, so callers treat them alike and move on to
// the next choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string DefaultDataDir() {
    if (auto d = Env("TILES_DATA_DIR"); !d.empty()) return d;
    if (auto x = Env("XDG_DATA_HOME"); !x.empty()) return x + "/tiles";
    if (auto h = Env("HOME"); !h.empty()) return h + "/.local/share/tiles";
    return "tiles-data";
}

}  // namespace

// The reference is to the global itself and follows SetDataDir(); a caller that wants to notice a
// change must keep a copy.
const std::string& Storage::DataDir() {
    if (g_dataDir.empty()) g_dataDir = DefaultDataDir();
    if (g_createdDir != g_dataDir) {
        // With an error_code a failure does not throw. The path is noted as created either way, so
        // a failed attempt is not repeated on each file access.
        std::error_code ec;
        std::filesystem::create_directories(g_dataDir, ec);
        g_createdDir = g_dataDir;
    }
    return g_dataDir;
}

void Storage::SetDataDir(const std::string& dir) {
    g_dataDir = dir;
    // Makes the next DataDir() create the folder again, even for the same path. An empty `dir`
    // brings back the choice from the environment.
    g_createdDir.clear();
}

std::string Storage::PathOf(const std::string& fileName) { return DataDir() + "/" + fileName; }

std::string Storage::DeviceUniqueIdentifier() {
    const std::string path = PathOf("device_id");
    // Only the length is checked; a file of another size is replaced by a new identifier.
    if (auto existing = File::ReadAll(path); existing && existing->size() == 40) return *existing;
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    // The mask keeps the low four bits, an index from 0 to 15, so each turn adds one hex digit.
    for (int i = 0; i < 40; ++i) id += hex[rd() & 15];
    if (Status s = File::WriteAtomic(path, id); !s) Log::Warning("device id not kept: " + s.error());
    return id;
}

// For example "zh-tw.UTF-8" is cut to "zh-tw", becomes "zh_tw", splits into "zh" and "TW" and
// gives "ChineseTraditional".
std::string Storage::LanguageOfLocale(const std::string& locale) {
    std::string l = locale.substr(0, locale.find_first_of(".@"));
    std::replace(l.begin(), l.end(), '-', '_');
    std::string lang = l.substr(0, l.find('_'));
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string region = l.find('_') == std::string::npos ? "" : l.substr(l.find('_') + 1);
    std::transform(region.begin(), region.end(), region.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    if (lang.empty() || lang == "c" || lang == "posix") return "English";
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "HANT")
            return "ChineseTraditional";
        return "ChineseSimplified";
    }
    static const std::pair<const char*, const char*> kNames[] = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
        {"he", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
        {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},
        {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},
        {"sh", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"sk", "Slovak"},
        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},
        {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"iw", "Hebrew"},
        {"in", "Indonesian"},
    };
    for (auto [code, name] : kNames)
        if (lang == code) return name;
    return "Unknown";
}

std::string Storage::SystemLanguage() {
    for (const char* var : {"TILES_LANGUAGE", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = Env(var);
        if (v.empty()) continue;
        // Returned as it stands, so it must already be a name such as "French", not a locale such
        // as "fr_FR".
        if (std::string(var) == "TILES_LANGUAGE") return v;
        // "vi:en" becomes "vi"; a value without a colon stays whole.
        v = v.substr(0, v.find(':'));  // LANGUAGE is a list
        return LanguageOfLocale(v);
    }
    return "English";
}

}  // namespace platform
