#pragma once
// Stored preferences: integers, floats and texts by key, kept in memory and written to
// "prefs.json" in the data directory only by Save() (atomically). A key holds one type at a time.
#include <string>

namespace platform {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes to disk; false (and a warning) when the file could not be written.
    static bool Save();
    // Forgets what is in memory so the next call reads the file again (tests, data-dir changes).
    static void Reload();
};

}  // namespace platform
