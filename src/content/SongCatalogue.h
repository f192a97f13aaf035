#pragma once
// The song catalogue: downloaded as a tab-separated table at start-up, kept on the device as the
// fallback, else read from the table built into the game; then grouped into locations (tabs).
// The session service owns one and answers the game's catalogue questions through it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/RemoteConfig.h"
#include "content/SongDataModel.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Expected.h"

// A file built into the game, under the name the cache would give it. `data` is read from the
// assets at `path` on the first lookup when it was not given.
struct EmbedInfo {
    std::string fileName;
    std::shared_ptr<const std::string> data;
    std::string path;
};

class SongCatalogue {
public:
    static constexpr const char* SONGLOCAL_KEY = "SONGLOCAL_KEY";

    // Where the current list came from.
    enum class Source { None, Online, Stored, BuiltIn };
    static const char* ToString(Source source);

    std::vector<SongDataModel> songs;
    std::map<std::string, std::vector<SongDataModel>> songLocationMapper;
    std::string songTxt;  // the built-in table, read from the build's copy when first needed
    std::vector<EmbedInfo> embedData;
    std::map<std::string, EmbedInfo> embedInfoMapper;

    // Loads the catalogue (download, else stored copy, else built-in) and then calls Oncompleted once.
    // The download runs as a task of `owner`.
    void ApplySongData(platform::Component& owner, std::function<void()> Oncompleted);
    // Builds songs and the location lists from downloaded text, or from the stored copy or the
    // built-in table when `data` is empty. Saves downloaded songs as the stored copy.
    platform::Status ParseSongData(const std::string& fileName, std::string_view data);
    // Appends the songs of a table in the older fixed-column layout; on error nothing is appended.
    platform::Status OldWayParseSongs(std::string_view data);
    // One GET with a 5 s time-out; OnCompleted gets the body, or none after an error (logged).
    static platform::Task GetRequest(std::string uri,
                                     std::function<void(std::optional<std::string>)> OnCompleted);

    std::vector<std::string> GetAllLocationSong() const;
    const std::vector<SongDataModel>* GetSongDataWithLocation(const std::string& location) const;
    const SongDataModel* GetSongModelWithId(int32_t id) const;
    // Songs the player has not played, in catalogue order; every song when there is no profile
    // (`hasPlayed` empty).
    std::vector<SongDataModel> GetNotPlayedSongs(const std::function<bool(int32_t id)>& hasPlayed) const;
    // The built-in table and files the build lists.
    void LoadBuiltins();
    // The built-in file of exactly that name, or null.
    std::shared_ptr<const std::string> TryGetEmbedData(const std::string& fileName);

    Source source() const { return source_; }
    // The stored copy's name: the URL's last path segment, or SONGLOCAL_KEY when it has none (or
    // one that is not a plain file name, or names one of the game's own files).
    static std::string FileNameOfUrl(const std::string& url);
    // The songs of a catalogue table (tab-separated, first row the column names).
    static platform::Status ReadTable(std::string_view text, std::vector<SongDataModel>& out);

private:
    static platform::Status ReadOldLayout(std::string_view data, std::vector<SongDataModel>& out);
    void GroupByLocation(const TabConfig& tabConfig);

    Source source_ = Source::None;
    std::string songTxtPath_;  // the build's copy of songTxt
};
