/*
 * Holds the preferences of one data directory in a single map and stores them as a JSON object
 * with one section per value type. Reads and changes pass through Loaded(), which fetches the file
 * on first use, and again after Reload() or a change of directory. Save() sorts the map back into
 * the sections and replaces the file.
 */
#include "platform/storage/PlayerPrefs.h"

#include <map>
#include <variant>

#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

namespace platform {
namespace {

using PrefValue = std::variant<int, float, std::string>;

struct Prefs {
    bool loaded = false;
    std::string dir;
    std::map<std::string, PrefValue> values;
};

Prefs& State() {
    static Prefs p;
    return p;
}

std::string FilePath() { return Storage::PathOf("prefs.json"); }

// The values in memory belong to the directory they were read from; when that changes they are
// dropped, unsaved ones included.
Prefs& Loaded() {
    Prefs& p = State();
    if (p.loaded && p.dir == Storage::DataDir()) return p;
    p.values.clear();
    // Marked as loaded before reading, so a missing or damaged file counts as empty and is not
    // read again on each call.
    p.loaded = true;
    p.dir = Storage::DataDir();
    auto text = File::ReadAll(FilePath());
    if (!text) return p;
    auto j = ParseJsonText(*text);
    if (!j || !j->is_object()) {
        Log::Warning("stored preferences unreadable, starting empty: " + FilePath());
        return p;
    }
    auto read = [&](const char* section, auto convert) {
        const Json* members = j->find(section);
        if (!members || !members->is_object()) return;
        for (const auto& [key, value] : members->items()) convert(key, value);
    };
    // The sections fill one map in turn, so a key found in two keeps the later value: "a" as 1 in
    // ints and "x" in strings ends as the text.
    read("ints", [&](const std::string& k, const Json& v) {
        if (v.is_number_integer()) p.values[k] = v.get<int>();
    });
    read("floats", [&](const std::string& k, const Json& v) {
        // Whole numbers pass the check too, so 2 in this section loads as 2.0f.
        if (v.is_number()) p.values[k] = v.get<float>();
    });
    read("strings", [&](const std::string& k, const Json& v) {
        if (v.is_string()) p.values[k] = v.get<std::string>();
    });
    return p;
}

// The held type must match exactly, nothing is converted: after SetInt("a", 3), GetFloat("a", 1)
// returns 1.
template <class T>
T Get(const std::string& key, T defaultValue) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    if (auto* t = std::get_if<T>(&it->second)) return *t;
    return defaultValue;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Loaded().values[key] = value; }
float PlayerPrefs::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Loaded().values[key] = value; }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    return Get<std::string>(key, d);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Loaded().values[key] = value;
}
bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }
void PlayerPrefs::DeleteKey(const std::string& key) { Loaded().values.erase(key); }
void PlayerPrefs::DeleteAll() { Loaded().values.clear(); }
// Only the flag is reset here; the old values go when Loaded() next runs.
void PlayerPrefs::Reload() { State().loaded = false; }

bool PlayerPrefs::Save() {
    Json j = {{"ints", Json::object()}, {"floats", Json::object()}, {"strings", Json::object()}};
    for (const auto& [k, v] : Loaded().values) {
        if (auto* i = std::get_if<int>(&v)) j["ints"][k] = *i;
        if (auto* f = std::get_if<float>(&v)) j["floats"][k] = FloatAsShortDouble(*f);
        if (auto* s = std::get_if<std::string>(&v)) j["strings"][k] = *s;
    }
    Status s = File::WriteAtomic(FilePath(), j.dump(1));
    if (!s) Log::Warning("stored preferences not saved: " + s.error());
    return s.ok();
}

}  // namespace platform
