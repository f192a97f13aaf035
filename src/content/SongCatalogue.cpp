/*
 * Fills the song list from the first source that works: a downloaded table, the copy stored from
 * an earlier download, or a built-in table. ApplySongData starts the download and hands the text
 * to ParseSongData, where empty text means to use the local sources. ReadTable accepts the current
 * column layout or the older fixed one. An accepted list is grouped by location and, when it was
 * downloaded, stored for later starts. The lookup methods read songs and songLocationMapper, which
 * each parse rebuilds.
 */
#include "content/SongCatalogue.h"

#include <algorithm>

#include "content/BuiltinAssets.h"
#include "content/RemoteConfigService.h"
#include "content/StoredCatalogue.h"
#include "content/XLoader.h"
#include "content/XReader.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/HttpRequest.h"

using platform::Log;
using platform::MakeError;
using platform::Status;

namespace {
// In seconds. The time-out message in GetRequest spells out the 5 itself, so the two change
// together.
constexpr float kRequestTimeout = 5;

const RemoteConfig& CurrentConfig() {
    // Static because a reference to it is returned; it serves when no configuration service
    // exists.
    static const RemoteConfig defaults;
    return RemoteConfigService::Instance ? RemoteConfigService::Instance->remoteConfig : defaults;
}
}  // namespace

const char* SongCatalogue::ToString(Source source) {
    switch (source) {
        case Source::Online:
            return "online";
        case Source::Stored:
            return "stored";
        case Source::BuiltIn:
            return "built-in";
        case Source::None:
            break;
    }
    return "none";
}

// Derives the local file name for a table from its address: a path of /a/songs.txt?v=2 gives
// songs.txt. Names that are unusable or reserved give SONGLOCAL_KEY instead.
std::string SongCatalogue::FileNameOfUrl(const std::string& url) {
    std::string_view u = url;
    // The query and fragment go first, since a slash inside them would otherwise be taken for the
    // last one of the path.
    u = u.substr(0, u.find_first_of("?#"));
    std::string_view path = u;
    if (size_t scheme = u.find("://"); scheme != std::string_view::npos) {
        // The search starts after the three characters of "://". An address with a host and no
        // path leaves the path empty, so the host is not mistaken for a file name.
        const size_t slash = u.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view{} : u.substr(slash);
    }
    const size_t last = path.rfind('/');
    std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
    // The URL comes from the remote configuration: it names a file in the data directory, never one
    // of the game's own.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("\\\0:", 3)) != name.npos || XLoader::IsReservedFileName(name))
        return SONGLOCAL_KEY;
    return std::string(name);
}

// Oncompleted is called whether or not songs were found, at once when offline and otherwise after
// the request. The download callback holds this, so the catalogue has to outlive the owner's
// coroutine.
void SongCatalogue::ApplySongData(platform::Component& owner, std::function<void()> Oncompleted) {
    const std::string songUrl = CurrentConfig().songUrl;
    Log::Debug("-----> Songlist: " + songUrl);
    const std::string fileName = FileNameOfUrl(songUrl);
    if (!platform::Http::IsInternetReachable()) {
        if (Status s = ParseSongData(fileName, {}); !s) Log::Error(s.error());
        if (Oncompleted) Oncompleted();
        return;
    }
    owner.StartCoroutine(GetRequest(songUrl, [this, fileName, Oncompleted](std::optional<std::string> data) {
        Log::Debug("OK downLoad");
        // A failed request and an empty body both become empty text, which selects the stored or
        // built-in table.
        if (Status s = ParseSongData(fileName, data ? std::string_view(*data) : std::string_view{}); !s) {
            Log::Error(s.error());
            // The downloaded text was refused, so parse once more from the local sources.
            if (Status again = ParseSongData(fileName, {}); !again) Log::Error(again.error());
        }
        if (Oncompleted) Oncompleted();
    }));
}

// Calls OnCompleted once when it runs to its end: with the body on success, with nullopt on a
// time-out or an error. The address is taken by value because the coroutine goes on after its
// caller returns.
platform::Task SongCatalogue::GetRequest(std::string uri,
                                         std::function<void(std::optional<std::string>)> OnCompleted) {
    auto request = platform::HttpRequest::Get(uri);
    request->SetTimeout(kRequestTimeout);
    request->SetMaxBodyBytes(platform::Http::downloadLimits().maxTableBytes);
    request->Send();
    // The transport enforces the time-out too; this keeps a stuck transport from holding start-up.
    const float start = platform::Time::realtimeSinceStartup;
    co_await platform::Until{
        [&] { return request->isDone() || platform::Time::realtimeSinceStartup - start >= kRequestTimeout; }};
    if (!request->isDone()) {
        request->Abort();
        Log::Error("Request timed out after 5 s: " + uri);
        OnCompleted(std::nullopt);
        co_return;
    }
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Error(request->error());
        OnCompleted(std::nullopt);
        co_return;
    }
    OnCompleted(request->text());
}

// Reads the older layout, where fields are known by position and not by column name. Rows are
// gathered in a local list and appended to out at the end, so a bad row leaves out untouched.
Status SongCatalogue::ReadOldLayout(std::string_view data, std::vector<SongDataModel>& out) {
    std::vector<std::string_view> rows;
    for (size_t start = 0;;) {
        const size_t at = data.find("\r\n", start);
        rows.push_back(data.substr(start, at == data.npos ? data.npos : at - start));
        if (at == data.npos) break;
        start = at + 2;
    }
    std::vector<SongDataModel> list;
    // Row 0 is the header. Messages count from 1, so a fault in rows[1] is reported as row 2.
    for (size_t r = 1; r < rows.size(); ++r) {
        // An empty row (the text's last line end) is no song rather than a broken one.
        if (rows[r].empty()) continue;
        auto f = XReader::Split(rows[r], '\t');
        const std::string where = "song table row " + std::to_string(r + 1);
        if (f.size() < 8)
            return MakeError(where + ": expected at least 8 fields, found " + std::to_string(f.size()));
        auto id = XReader::ParseInt(f[0]);
        auto typeValue = XReader::ParseInt(f[4]);
        if (!id) return MakeError(where + ": id is not an integer: " + std::string(f[0]));
        if (!typeValue) return MakeError(where + ": typeValue is not an integer: " + std::string(f[4]));
        SongDataModel song(*id, std::string(f[1]), std::string(f[2]), std::string(f[3]), *typeValue,
                           std::string(f[5]), std::string(f[6]), std::string(f[7]));
        // The ninth and tenth fields are optional; a row without them keeps the model's own
        // values.
        if (f.size() > 8) {
            auto tick = XReader::ParseInt(f[8]);
            if (!tick) return MakeError(where + ": tickPerTile is not an integer: " + std::string(f[8]));
            song.tickPerTile = *tick;
        }
        if (f.size() > 9) song.theme = std::string(f[9]);
        list.push_back(std::move(song));
    }
    out.insert(out.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return {};
}

Status SongCatalogue::OldWayParseSongs(std::string_view data) { return ReadOldLayout(data, songs); }

namespace {
// Whether the table's first row names the `id` column.
bool HeaderHasIdColumn(std::string_view text) {
    // A byte order mark would otherwise stick to the first column's name and hide an "id" there.
    text = XReader::StripBom(text);
    for (std::string_view name : XReader::Split(text.substr(0, text.find(XReader::EndLine)), '\t'))
        if (XReader::Trim(name) == "id") return true;
    return false;
}

// An id of 0 counts as no id, which is how a row without a usable id is told from a song.
bool HasSongWithId(const std::vector<SongDataModel>& songs) {
    return std::any_of(songs.begin(), songs.end(), [](const SongDataModel& s) { return s.id != 0; });
}
}  // namespace

Status SongCatalogue::ReadTable(std::string_view text, std::vector<SongDataModel>& out) {
    // A sign-in page, an error text or random bytes read as a table of blank songs; only a table
    // that names its ids and has at least one song counts, so junk never replaces a good list.
    out = XReader::Load<SongDataModel>(text, '\t').value_or(std::vector<SongDataModel>{});
    // Tested apart from the rows because it also decides whether the older layout is tried and
    // which error is returned.
    const bool idColumn = HeaderHasIdColumn(text);
    if (!out.empty() && idColumn && HasSongWithId(out)) return {};
    // A table that names its ids and has rows, but no song with an id, skips the older layout and
    // goes straight to the error below.
    if (out.empty() || !idColumn) {
        std::vector<SongDataModel> old;
        if (Status s = ReadOldLayout(XReader::StripBom(text), old); !s) {
            out.clear();
            // With an id column present, the row error says more than a claim that this is no song
            // table.
            if (idColumn) return s;
            return MakeError("not a song table: no id column in its first row, nor the older layout (" +
                             s.error() + ")");
        }
        if (HasSongWithId(old)) {
            out = std::move(old);
            return {};
        }
    }
    out.clear();
    return MakeError(idColumn ? "song table holds no song with an id"
                              : "not a song table: no id column in its first row");
}

// Rebuilds the catalogue from data, or from the local sources when data is empty. Downloaded text
// that is refused returns an error with the catalogue left empty, and the caller then parses again
// with empty data.
Status SongCatalogue::ParseSongData(const std::string& fileName, std::string_view data) {
    // Every parse starts afresh, so a second one after a failure leaves no songs or tabs behind.
    songs.clear();
    songLocationMapper.clear();
    source_ = Source::None;

    std::vector<SongDataModel> list;
    if (data.empty()) {
        auto stored = StoredCatalogue::LoadObjectFromLocal(fileName);
        // A stored list without songs is passed over, so it cannot hide the built-in table.
        if (stored && !stored->empty()) {
            list = std::move(*stored);
            source_ = Source::Stored;
        } else {
            auto embedded = TryGetEmbedData(fileName);
            // The general built-in table is loaded only when no embedded file matches the name,
            // and is then kept in songTxt for later parses.
            if (!embedded && songTxt.empty() && !songTxtPath_.empty())
                songTxt = BuiltinAssets::LoadText(songTxtPath_).value_or("");
            const std::string_view text = embedded ? std::string_view(*embedded) : std::string_view(songTxt);
            // A broken built-in table must not stop start-up: the game comes up with no songs.
            if (Status s = ReadTable(text, list); !s) {
                Log::Error("Built-in song table: " + s.error());
                list.clear();
            }
            // Set even when the table was broken and the list is empty.
            source_ = Source::BuiltIn;
        }
    } else {
        if (Status s = ReadTable(data, list); !s) return s;
        source_ = Source::Online;
    }
    songs = std::move(list);
    // Grouping looks songs up by id in the songs member, so the list has to be moved there first.
    GroupByLocation(CurrentConfig().tabConfig);
    // Only a downloaded list is written back; a local one would just overwrite the stored copy
    // with itself or with the built-in songs.
    if (!data.empty()) {
        if (Status s = StoredCatalogue::SaveObjectToLocal(songs, fileName); !s) return s;
    }
    return {};
}

// Builds one group per location named by a song; a configured tab that no song names gets none.
// Groups hold copies, so a later change to songs does not reach them.
void SongCatalogue::GroupByLocation(const TabConfig& tabConfig) {
    for (const std::string& location : GetAllLocationSong()) {
        std::vector<SongDataModel> list;
        if (const TabConfig::TabInfo* tab = tabConfig.GetTabInfo(location)) {
            // The tab's id list sets both the choice and the order: ids 7, 3, 9 with no song 9
            // give songs 7 and 3. Such a group is stored even when it ends up empty.
            for (int32_t id : tab->songIds)
                if (const SongDataModel* song = GetSongModelWithId(id)) list.push_back(*song);
            songLocationMapper[location] = std::move(list);
            continue;
        }
        // Without a configured tab, the songs naming this location are taken in table order.
        for (const SongDataModel& song : songs) {
            const auto& l = song.location.get();
            if (std::find(l.begin(), l.end(), location) != l.end()) list.push_back(song);
        }
        if (!list.empty()) songLocationMapper[location] = std::move(list);
    }
}

// Returns each location once, in the order it first appears in the table.
std::vector<std::string> SongCatalogue::GetAllLocationSong() const {
    std::vector<std::string> all;
    for (const SongDataModel& song : songs)
        for (const std::string& location : song.location.get())
            if (std::find(all.begin(), all.end(), location) == all.end()) all.push_back(location);
    return all;
}

// Null means there is no such group. The pointer is good until the next parse clears the map.
const std::vector<SongDataModel>* SongCatalogue::GetSongDataWithLocation(const std::string& location) const {
    auto it = songLocationMapper.find(location);
    return it == songLocationMapper.end() ? nullptr : &it->second;
}

// The first song wins if an id occurs twice. The pointer leads into songs, so it does not outlast
// the next parse.
const SongDataModel* SongCatalogue::GetSongModelWithId(int32_t id) const {
    for (const SongDataModel& song : songs)
        if (song.id == id) return &song;
    return nullptr;
}

std::vector<SongDataModel> SongCatalogue::GetNotPlayedSongs(
    const std::function<bool(int32_t)>& hasPlayed) const {
    // Without a test to ask, no song counts as played and the whole list is returned.
    if (!hasPlayed) return songs;
    std::vector<SongDataModel> list;
    for (const SongDataModel& song : songs)
        if (!hasPlayed(song.id)) list.push_back(song);
    return list;
}

// Finds the embedded file of that name, loading its text on first use and keeping it in
// embedInfoMapper. Null means that it is not listed or could not be loaded.
std::shared_ptr<const std::string> SongCatalogue::TryGetEmbedData(const std::string& fileName) {
    if (auto it = embedInfoMapper.find(fileName); it != embedInfoMapper.end()) return it->second.data;
    for (const EmbedInfo& info : embedData) {
        if (info.fileName != fileName) continue;
        // A copy: the loaded text goes into the mapper, and the entry in embedData stays as it was
        // listed.
        EmbedInfo found = info;
        if (!found.data && !found.path.empty()) {
            auto bytes = BuiltinAssets::LoadText(found.path);
            if (!bytes) return nullptr;  // listed but missing: not remembered
            found.data = std::make_shared<const std::string>(std::move(*bytes));
        }
        embedInfoMapper[fileName] = found;
        return found.data;
    }
    return nullptr;
}

// Takes the paths from the manifest and loads no table text yet; TryGetEmbedData and ParseSongData
// do that when needed. Earlier texts are cleared, since a filled songTxt or mapper entry would be
// used in place of the new path.
void SongCatalogue::LoadBuiltins() {
    const BuiltinAssets::Manifest manifest = BuiltinAssets::LoadManifest();
    songTxt.clear();
    songTxtPath_ = manifest.songTxt;
    embedData.clear();
    embedInfoMapper.clear();
    for (const auto& file : manifest.embedData) embedData.push_back({file.fileName, nullptr, file.path});
}
