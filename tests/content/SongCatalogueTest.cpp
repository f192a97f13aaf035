/*
 * Follows the song table from its sources to the lists the game shows. CatalogueStart builds the
 * services over a fake web; Apply starts a load and counts its completion, and stepping the engine
 * lets a download end. A load tries the download, then the stored copy, then the built-in data,
 * and source() tells which one was used; only a download that parses is stored. Web answers,
 * stored files and the offline switch must be in place before Apply. Other tests need no services
 * and call the catalogue's parse and lookup methods directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/MainThread.h"
#include "content/RemoteConfigService.h"
#include "content/SongCatalogue.h"
#include "content/StoredCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/FakeHttp.h"
#include "support/FakeRemoteConfig.h"
#include "support/TempDir.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

const std::string kUrl = "http://content.test/data/Configs/songdata_global.txt";
// This is the last part of kUrl, because the stored copy is named after the address. The two have
// to change together.
const std::string kStoredName = "songdata_global.txt";

// The ids run 148, 31, 7, so a list sorted by id could not pass for one in table order. Several
// rows name two locations, and the second row leaves its last field empty.
const std::string kServerTable =
    "id\tsongName\tauthor\ttypeData\ttypeValue\tlocation\turlMidiFile\turlSongFile\n"
    "148\tOde\tBeethoven\tfree\t0\thot,mp3\tm148\ts148\n"
    "31\tCanon\tPachelbel\tdiamond\t20\thot,piano\tm31\t\n"
    "7\tMinuet\tBach\tads\t0\tpiano\tm7\ts7\n";
// Ids 1 and 2 do not occur in the server table, so the ids alone show which table was read. Only
// three columns are given: the header line tells which fields they fill.
const std::string kBuiltinTable = "id\tsongName\tlocation\n1\tBuilt One\tpiano\n2\tBuilt Two\tguitar\n";

std::vector<int32_t> Ids(const std::vector<SongDataModel>& songs) {
    std::vector<int32_t> ids;
    for (const auto& s : songs) ids.push_back(s.id);
    return ids;
}
// Takes the pointer that a location lookup returns. A null pointer becomes {-1}, an id no table
// here uses, so a missing location fails the comparison instead of crashing the test, and stays
// distinct from an empty list.
std::vector<int32_t> Ids(const std::vector<SongDataModel>* songs) {
    return songs ? Ids(*songs) : std::vector<int32_t>{-1};
}

// One start-up's worth of services: the remote configuration (with a fake service that never
// answers), the session service with a small built-in table, and a fake web.
struct CatalogueStart {
    TempDataDir dir;
    platform::Engine engine;
    // It is built from the engine, so it has to stay below it in this list.
    FakeHttp http{engine};
    FakeRemoteConfig remote;
    GameServices* services = nullptr;
    RemoteConfigService* config = nullptr;
    int completed = 0;

    // With a pending status no remote values are applied, so the songUrl set in Build cannot be
    // overwritten.
    CatalogueStart() { remote.status = platform::LastFetchStatus::Pending; }
    // The switch is static: left on, it would keep the tests that follow offline as well.
    ~CatalogueStart() { platform::Http::SetForcedOffline(false); }

    void Build(const std::string& builtin = kBuiltinTable) {
        platform::Node* node = platform::Node::Create("services");
        node->AddComponent<gc::MainThread>();
        config = node->AddComponent<RemoteConfigService>(&remote);
        // Set after the component was added, because adding it loads the local configuration and
        // would replace the address.
        config->remoteConfig.songUrl = kUrl;
        services = node->AddComponent<GameServices>();
        services->catalogue.songTxt = builtin;
        // A built-in file with the catalogue's name wins over songTxt, so the list is emptied to
        // make the small table count.
        services->catalogue.embedData.clear();
    }
    void Apply() {
        // Counting the calls, instead of setting a flag, also reveals a load that completes twice.
        services->ApplySongData([this] { ++completed; });
    }
    bool StoredExists() { return platform::File::Exists(platform::Storage::PathOf(kStoredName)); }
    SongCatalogue& catalogue() { return services->catalogue; }
};

}  // namespace

TEST(SongCatalogue, OnlineStartParsesGroupsAndStoresTheDownload) {
    CatalogueStart start;
    start.http.answers[kUrl] = FakeHttp::Answer::Ok(kServerTable, 0.2f);
    start.Build();
    LogCapture log;
    start.Apply();
    start.engine.RunSeconds(1);

    EXPECT_EQ(start.completed, 1);
    EXPECT_TRUE(log.Contains("-----> Songlist: " + kUrl));
    EXPECT_TRUE(log.Contains("OK downLoad"));
    EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::Online);
    EXPECT_EQ(Ids(start.catalogue().songs), (std::vector<int32_t>{148, 31, 7}));
    // The first row brings hot and mp3, the second adds piano; a location that is named again adds
    // nothing.
    EXPECT_EQ(start.catalogue().GetAllLocationSong(), (std::vector<std::string>{"hot", "mp3", "piano"}));
    // "hot" follows the tab configuration's order; the others follow the table.
    EXPECT_EQ(Ids(start.catalogue().GetSongDataWithLocation("hot")), (std::vector<int32_t>{148, 31}));
    EXPECT_EQ(Ids(start.catalogue().GetSongDataWithLocation("piano")), (std::vector<int32_t>{31, 7}));
    // A location that no song names gives null and not an empty list, so callers have to check the
    // pointer.
    EXPECT_EQ(start.catalogue().GetSongDataWithLocation("guitar"), nullptr);
    ASSERT_EQ(start.http.started.size(), 1u);
    // The request carries both of its limits, the waiting time in seconds and the largest body
    // that is accepted for a table.
    EXPECT_EQ(start.http.started[0]->timeout(), 5.0f);
    EXPECT_EQ(start.http.started[0]->maxBodyBytes(), platform::Http::downloadLimits().maxTableBytes);

    // Reads the file back from disk, which shows that it was written under the name taken from the
    // address and kept the order of the songs.
    auto stored = StoredCatalogue::LoadObjectFromLocal(kStoredName);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Ids(*stored), (std::vector<int32_t>{148, 31, 7}));
    // Equal ids would not show a lost field, so song 31 is compared as a whole through its JSON
    // text.
    EXPECT_EQ(platform::ToJsonText((*stored)[1]), platform::ToJsonText(start.catalogue().songs[1]));
}

TEST(SongCatalogue, FailedDownloadFallsBackWithoutWriting) {
    // Where storedCopy is set, a copy with the single song 9 is written before the start. Each
    // source thus has ids of its own: 9 for the stored copy, 1 and 2 for the built-in table.
    struct Case {
        const char* name;
        FakeHttp::Answer answer;
        bool storedCopy;
        SongCatalogue::Source source;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"http error, first start",
         FakeHttp::Answer::Status(404),
         false,
         SongCatalogue::Source::BuiltIn,
         {1, 2}},
        {"network error, stored copy",
         FakeHttp::Answer::NetworkError("Could not connect"),
         true,
         SongCatalogue::Source::Stored,
         {9}},
        {"empty body, first start", FakeHttp::Answer::Ok(""), false, SongCatalogue::Source::BuiltIn, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueStart start;
        if (c.storedCopy) {
            SongDataModel s;
            s.id = 9;
            ASSERT_TRUE(StoredCatalogue::SaveObjectToLocal({s}, kStoredName).ok());
        }
        start.http.answers[kUrl] = c.answer;
        start.Build();
        LogCapture log;
        start.Apply();
        start.engine.RunSeconds(0.5f);
        EXPECT_EQ(start.completed, 1);
        // This line is logged when the download failed too, so it marks the end of the request and
        // not its success.
        EXPECT_TRUE(log.Contains("OK downLoad"));
        EXPECT_EQ(start.catalogue().source(), c.source);
        EXPECT_EQ(Ids(start.catalogue().songs), c.ids);
        // Falling back writes nothing: there is a file afterwards only if there was one before.
        EXPECT_EQ(start.StoredExists(), c.storedCopy);
        // The empty body has neither an error text nor a status of 400 or more, so that case has
        // no log line to look for.
        if (!c.answer.networkError.empty()) {
            EXPECT_TRUE(log.Contains(c.answer.networkError));
        } else if (c.answer.status >= 400) {
            EXPECT_EQ(log.Count("HTTP/1.1 404"), 1u);
        }
    }
}

// Whatever a broken server, a captive portal or a wrong address answers with 200 is no catalogue: the
// good stored copy stays as it is and is what the game shows.
TEST(SongCatalogue, JunkDownloadNeverReplacesTheStoredCopy) {
    // Some of these come close to a table: a header without rows, or rows whose id is empty or 0.
    // At least one song with a real id is needed for a catalogue. The random bytes are given with
    // a length because they contain a zero, at which a plain conversion from a literal would stop.
    const std::pair<const char*, std::string> junk[] = {
        {"sign-in page", "<!DOCTYPE html>\n<html><body><form>Sign in\tto continue</form></body></html>\n"},
        {"random bytes", std::string("\x8f\x00\x13\tzz\n\xff\xfe\t\x01\n", 11)},
        {"passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"},
        {"header only", "id\tsongName\tlocation\n"},
        {"error text", "status 301\n"},
        {"no song has an id", "id\tsongName\n\tA\n0\tB\n"},
        {"CR LF junk", "<html>\r\n<body>\r\n"},
    };
    for (const auto& [what, body] : junk) {
        SCOPED_TRACE(what);
        // Each body is tried with and without a stored copy, as the fallback differs: song 9 in
        // the first case, the built-in songs 1 and 2 in the second.
        for (bool storedCopy : {true, false}) {
            CatalogueStart start;
            if (storedCopy) {
                ASSERT_TRUE(StoredCatalogue::SaveObjectToLocal(
                                {SongDataModel(9, "Kept", "A", "", 0, "hot", "m", "")}, kStoredName)
                                .ok());
            }
            start.http.answers[kUrl] = FakeHttp::Answer::Ok(body);
            start.Build();
            LogCapture log;
            start.Apply();
            start.engine.RunSeconds(0.2f);
            EXPECT_EQ(start.completed, 1);
            EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);  // the parse; no stored copy is no error
            EXPECT_EQ(start.catalogue().source(),
                      storedCopy ? SongCatalogue::Source::Stored : SongCatalogue::Source::BuiltIn);
            EXPECT_EQ(Ids(start.catalogue().songs),
                      (storedCopy ? std::vector<int32_t>{9} : std::vector<int32_t>{1, 2}));
            // Looks at the disk and not at the catalogue in memory: a copy that was there must
            // still hold song 9, and where there was none, none may have appeared.
            auto stored = StoredCatalogue::LoadObjectFromLocal(kStoredName);
            EXPECT_EQ(stored.has_value(), storedCopy);
            if (stored) {
                EXPECT_EQ(Ids(*stored), std::vector<int32_t>{9});
            }
        }
    }
}

TEST(SongCatalogue, DownloadWithAByteOrderMarkKeepsItsIds) {
    CatalogueStart start;
    // The mark's three bytes stand right before the first column name. If they were kept, that
    // column would no longer be called id and the songs would lose their ids.
    start.http.answers[kUrl] = FakeHttp::Answer::Ok("\xEF\xBB\xBF" + kServerTable);
    start.Build();
    start.Apply();
    start.engine.RunSeconds(0.2f);
    EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::Online);
    EXPECT_EQ(Ids(start.catalogue().songs), (std::vector<int32_t>{148, 31, 7}));
    auto stored = StoredCatalogue::LoadObjectFromLocal(kStoredName);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Ids(*stored), (std::vector<int32_t>{148, 31, 7}));
}

TEST(SongCatalogue, DownloadGivesUpAfterFiveSeconds) {
    CatalogueStart start;
    start.http.answers[kUrl] = FakeHttp::Answer::Never();
    start.Build();
    LogCapture log;
    start.Apply();
    // 4.9 s is still within the limit of five seconds, so nothing has completed. The next 0.2 s
    // bring the total to 5.1 s and end the wait.
    start.engine.RunSeconds(4.9f);
    EXPECT_EQ(start.completed, 0);
    start.engine.RunSeconds(0.2f);
    EXPECT_EQ(start.completed, 1);
    EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::BuiltIn);
    EXPECT_TRUE(log.Contains("Request timed out after 5 s"));
    EXPECT_FALSE(start.StoredExists());
}

TEST(SongCatalogue, OfflineStartUsesStoredCopyElseBuiltInTable) {
    {
        CatalogueStart start;
        platform::Http::SetForcedOffline(true);
        start.Build();
        LogCapture log;
        start.Apply();
        EXPECT_EQ(start.completed, 1);  // at once, no request
        EXPECT_TRUE(start.http.started.empty());
        EXPECT_TRUE(
            log.Contains(kStoredName + " can not be found: " + platform::Storage::PathOf(kStoredName)));
        EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::BuiltIn);
        EXPECT_EQ(Ids(start.catalogue().songs), (std::vector<int32_t>{1, 2}));
        // The configured hot tab is absent here, since no song of the built-in table names that
        // location.
        EXPECT_EQ(start.catalogue().GetAllLocationSong(), (std::vector<std::string>{"piano", "guitar"}));
    }
    {
        CatalogueStart start;
        // This has to be set again, as the destructor of the first start switched it off.
        platform::Http::SetForcedOffline(true);
        ASSERT_TRUE(StoredCatalogue::SaveObjectToLocal({SongDataModel(5, "S", "A", "", 0, "hot", "m", "")},
                                                       kStoredName)
                        .ok());
        start.Build();
        start.Apply();
        EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::Stored);
        EXPECT_EQ(Ids(start.catalogue().songs), std::vector<int32_t>{5});
    }
}

TEST(SongCatalogue, EmptyOrDamagedStoredCopyCountsAsNone) {
    // The first text is valid JSON but holds no songs, and it must not win over the built-in
    // table. The second is cut short and the third is no JSON at all.
    for (const std::string& bytes :
         {std::string("[]"), std::string("[{\"id\":"), std::string("\x01\x02garbage")}) {
        CatalogueStart start;
        platform::Http::SetForcedOffline(true);
        // The bytes are written straight to the file, because SaveObjectToLocal would turn a list
        // of songs into a well-formed copy.
        ASSERT_TRUE(platform::File::WriteAtomic(platform::Storage::PathOf(kStoredName), bytes).ok());
        start.Build();
        start.Apply();
        EXPECT_EQ(start.completed, 1);
        EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::BuiltIn);
        EXPECT_EQ(Ids(start.catalogue().songs), (std::vector<int32_t>{1, 2}));
    }
}

TEST(SongCatalogue, FailedSaveParsesAgainFromTheFallbackWithFreshTabs) {
    CatalogueStart start;
    // A folder where the stored copy should go: the write fails after the tabs were built.
    std::filesystem::create_directories(platform::Storage::PathOf(kStoredName));
    start.http.answers[kUrl] = FakeHttp::Answer::Ok(kServerTable);
    start.Build();
    LogCapture log;
    start.Apply();
    start.engine.RunSeconds(0.2f);
    EXPECT_EQ(start.completed, 1);
    EXPECT_FALSE(log.Texts(LogLevel::Error).empty());
    EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::BuiltIn);
    EXPECT_EQ(Ids(start.catalogue().songs), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(start.catalogue().GetSongDataWithLocation("hot"), nullptr);  // nothing left of the first parse
    // The two lists are piano and guitar. Tabs left over from the first parse would make it four,
    // with hot and mp3 among them.
    EXPECT_EQ(start.catalogue().songLocationMapper.size(), 2u);
}

TEST(SongCatalogue, BrokenBuiltInTableStillCompletes) {
    CatalogueStart start;
    platform::Http::SetForcedOffline(true);
    // With an empty table, no connection and no stored copy there is nothing to show. The callback
    // must come all the same, or a caller waiting for it would hang.
    start.Build("");
    start.Apply();
    EXPECT_EQ(start.completed, 1);
    EXPECT_TRUE(start.catalogue().songs.empty());
}

TEST(SongCatalogue, BuiltInFileOfTheCatalogueNameWinsOverTheTable) {
    CatalogueStart start;
    platform::Http::SetForcedOffline(true);
    start.Build();
    // Added after Build, which empties the list. The entry is found by its name, which has to
    // equal that of the stored copy.
    start.catalogue().embedData.push_back(
        {kStoredName, std::make_shared<const std::string>("id\tlocation\n77\thot\n"), ""});
    start.Apply();
    EXPECT_EQ(Ids(start.catalogue().songs), std::vector<int32_t>{77});
    // The default tab lists no 77, so the configured "hot" tab is entered empty.
    ASSERT_NE(start.catalogue().GetSongDataWithLocation("hot"), nullptr);
    EXPECT_TRUE(start.catalogue().GetSongDataWithLocation("hot")->empty());
}

TEST(SongCatalogue, TabConfigurationOrdersAndSkipsUnknownIds) {
    TempDataDir dir;
    // No configuration service exists in this test, so the tabs follow the default configuration.
    SongCatalogue c;
    // No 49 in the table: the default "hot" tab starts with 148.
    ASSERT_TRUE(
        c.ParseSongData(kStoredName,
                        "id\tlocation\n31\thot,piano\n148\thot\n999\thot\n5\tpiano,guitar\n31\tduplicate\n")
            .ok());
    // The tab lists 148 before 31, which overrides the order of the table. Song 999 names hot in
    // its row but is not listed in the tab, so it is left out.
    EXPECT_EQ(Ids(c.GetSongDataWithLocation("hot")), (std::vector<int32_t>{148, 31}));
    EXPECT_EQ(c.GetAllLocationSong(), (std::vector<std::string>{"hot", "piano", "guitar", "duplicate"}));
    // Other locations keep the order of the rows. The second row with id 31 names only the
    // location duplicate, so it adds nothing here.
    EXPECT_EQ(Ids(c.GetSongDataWithLocation("piano")), (std::vector<int32_t>{31, 5}));
    ASSERT_NE(c.GetSongModelWithId(31), nullptr);
    EXPECT_EQ(c.GetSongModelWithId(31)->location->front(), "hot");  // the earlier of the two
    EXPECT_EQ(c.GetSongModelWithId(12345), nullptr);
}

TEST(SongCatalogue, NotPlayedSongs) {
    TempDataDir dir;
    SongCatalogue c;
    ASSERT_TRUE(c.ParseSongData(kStoredName, "id\n1\n2\n3\n").ok());
    // Without a function to ask, no song counts as played and the whole table comes back.
    EXPECT_EQ(Ids(c.GetNotPlayedSongs({})), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Ids(c.GetNotPlayedSongs([](int32_t id) { return id == 2; })), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(c.GetNotPlayedSongs([](int32_t) { return true; }).empty());
}

TEST(GameServicesNotPlayed, AsksTheLiveProfile) {
    CatalogueStart start;
    platform::Http::SetForcedOffline(true);
    start.Build();
    // The component exists from here on, but it has no profile until Init, and until then all
    // songs count as not played.
    auto* store = platform::Node::Create("profile")->AddComponent<UserDataHelper>();
    start.Apply();
    EXPECT_EQ(Ids(start.services->GetNotPlayedSongs()), (std::vector<int32_t>{1, 2}));  // no profile yet
    store->Init();
    EXPECT_EQ(Ids(start.services->GetNotPlayedSongs()), (std::vector<int32_t>{1, 2}));
    // Song 2 drops out at the next call without a new load, so the profile is asked each time and
    // no earlier result is kept.
    store->user_data->UpdateSongPlayed(2, 100, 1, 20);
    EXPECT_EQ(Ids(start.services->GetNotPlayedSongs()), std::vector<int32_t>{1});
    store->user_data->UpdateSongPlayed(1, 100, 1, 20);
    EXPECT_TRUE(start.services->GetNotPlayedSongs().empty());
}

TEST(SongCatalogue, OldLayout) {
    SongCatalogue c;
    // This layout goes by position: the first line is skipped whatever it says, and the ninth and
    // tenth fields may be missing. Song 3 has eight fields and gets 48 ticks, while song 4 brings
    // its own 96 and a theme. The theme compares equal to night, so the carriage return at the end
    // of the row is cut off.
    ASSERT_TRUE(c.OldWayParseSongs("header\r\n"
                                   "3\tA\tB\tdiamond\t10\thot\tm3\ts3\r\n"
                                   "4\tC\tD\t\t0\tpiano\tm4\t\t96\tnight\r\n")
                    .ok());
    ASSERT_EQ(c.songs.size(), 2u);
    EXPECT_EQ(c.songs[0].typeValue, 10);
    EXPECT_EQ(c.songs[0].location.get(), std::vector<std::string>{"hot"});
    EXPECT_EQ(c.songs[0].tickPerTile, 48);
    EXPECT_EQ(c.songs[1].tickPerTile, 96);
    EXPECT_EQ(c.songs[1].theme.get(), "night");

    // The first row has seven fields where eight are needed, the second has an id that is no
    // number, and the third has a ninth field that is no number. One bad row fails the whole parse
    // and leaves songs empty.
    for (const char* bad : {"h\r\n1\tA\tB\tC\t0\thot\tm", "h\r\nx\tA\tB\tC\t0\thot\tm\ts",
                            "h\r\n1\tA\tB\tC\t0\thot\tm\ts\tfast"}) {
        SongCatalogue d;
        EXPECT_FALSE(d.OldWayParseSongs(bad).ok()) << bad;
        EXPECT_TRUE(d.songs.empty());
    }
}

TEST(SongCatalogue, StoredCopyNameComesFromTheUrl) {
    // The name is what follows the last slash of the path, without query or fragment:
    // list.txt?v=3#top gives list.txt. A bare host, a trailing slash, dots or backslashes leave no
    // usable name, so the fixed one is taken. Reserved names match in any case and with an ending
    // added, yet USERDATA.txt passes, as sharing the beginning with one is not enough.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/data/Configs/songdata_global.txt", "songdata_global.txt"},
        {"http://h/data/list.txt?v=3#top", "list.txt"},
        {"http://h/data/", "SONGLOCAL_KEY"},
        {"http://h", "SONGLOCAL_KEY"},
        {"http://h/a/..", "SONGLOCAL_KEY"},
        {"http://h/a\\..\\x", "SONGLOCAL_KEY"},
        {"file:///srv/songs.txt", "songs.txt"},
        {"", "SONGLOCAL_KEY"},
        // Never one of the game's own files, whatever the address.
        {"http://h/x/USERDATA_PROFILE", "SONGLOCAL_KEY"},
        {"http://h/x/userdata_profile.BAK", "SONGLOCAL_KEY"},
        {"http://h/x/USERDATA_PROFILE.damaged-20260101-000000", "SONGLOCAL_KEY"},
        {"http://h/x/device_id", "SONGLOCAL_KEY"},
        {"http://h/x/prefs.json?x=1", "SONGLOCAL_KEY"},
        {"http://h/x/remote_config.txt", "SONGLOCAL_KEY"},
        {"http://h/x/songs.txt.tmp-123-0", "SONGLOCAL_KEY"},
        {"http://h/x/songs.bak", "SONGLOCAL_KEY"},
        {"http://h/x/USERDATA.txt", "USERDATA.txt"},
    };
    for (auto [url, name] : cases) EXPECT_EQ(SongCatalogue::FileNameOfUrl(url), name) << url;
}

TEST(SongCatalogue, DownloadFromAnAddressNamingTheProfileLeavesTheProfileAlone) {
    CatalogueStart start;
    const std::string url = "http://content.test/evil/USERDATA_PROFILE";
    const std::string profile = "the player's profile";
    // The profile is written before the load, so that a download stored under the same name would
    // show as changed text.
    ASSERT_TRUE(platform::File::WriteAtomic(platform::Storage::PathOf("USERDATA_PROFILE"), profile));
    start.http.answers[url] = FakeHttp::Answer::Ok(kServerTable);
    start.Build();
    // Has to follow Build, which sets the address to kUrl.
    start.config->remoteConfig.songUrl = url;
    start.Apply();
    start.engine.RunSeconds(1);
    EXPECT_EQ(start.completed, 1);
    EXPECT_EQ(start.catalogue().source(), SongCatalogue::Source::Online);
    EXPECT_EQ(*platform::File::ReadAll(platform::Storage::PathOf("USERDATA_PROFILE")), profile);
    // The table itself is good and is kept, but under the fixed name instead of the one in the
    // address.
    auto stored = StoredCatalogue::LoadObjectFromLocal(SongCatalogue::SONGLOCAL_KEY);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Ids(*stored), (std::vector<int32_t>{148, 31, 7}));
}

TEST(SongCatalogue, EmbedLookupCachesHitsOnly) {
    SongCatalogue c;
    auto data = std::make_shared<const std::string>("x");
    c.embedData.push_back({"a.mid", data, ""});
    // A miss must leave no entry in embedInfoMapper; if it did, data added to embedData later
    // under that name would stay hidden.
    EXPECT_EQ(c.TryGetEmbedData("b.mid"), nullptr);
    EXPECT_TRUE(c.embedInfoMapper.empty());
    // The pointers are compared, so a hit must return the shared text itself and not a copy of it.
    EXPECT_EQ(c.TryGetEmbedData("a.mid"), data);
    EXPECT_EQ(c.embedInfoMapper.count("a.mid"), 1u);
    EXPECT_EQ(c.TryGetEmbedData("A.mid"), nullptr);  // exact names only
}

TEST(SongDataModelForm, JsonKeysInOrderAndSongType) {
    SongDataModel s(12, "Fur Elise", "Beethoven", "diamond", 30, "piano", "m", "");
    // Compared as text, so the order of the keys counts as well as the values. The single location
    // passed in becomes a list, and tickPerTile and theme, which were not passed, show their
    // defaults of 48 and an empty string.
    EXPECT_EQ(platform::ToJsonText(s),
              "{\"id\":12,\"songName\":\"Fur Elise\",\"author\":\"Beethoven\",\"typeData\":\"diamond\","
              "\"typeValue\":30,\"location\":[\"piano\"],\"urlMidiFile\":\"m\",\"urlSongFile\":\"\","
              "\"tickPerTile\":48,\"theme\":\"\"}");
    // The result is the song's location and not its typeData, which is diamond here. A song
    // without a location gives an empty string.
    EXPECT_EQ(s.SongType(), "piano");
    EXPECT_EQ(SongDataModel{}.SongType(), "");
}

TEST(GameServicesInstance, SecondInstanceStaysIdle) {
    platform::Engine engine;
    auto* first = platform::Node::Create("a")->AddComponent<GameServices>();
    LogCapture log;
    auto* second = platform::Node::Create("b")->AddComponent<GameServices>();
    EXPECT_EQ(GameServices::instance, first);
    EXPECT_TRUE(log.Contains("GameServices should have only 1 instance!"));
    int calls = 0;
    // The idle instance does not run the callback, so code that waits for it has to go through
    // GameServices::instance.
    second->ApplySongData([&] { ++calls; });
    EXPECT_EQ(calls, 0);
}
