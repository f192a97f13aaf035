/*
 * Runs `tiles catalogue` as a separate process and checks where its song list came from: the
 * built-in table, a download or the copy stored in the data directory. The tests steer it through
 * environment variables, a temporary --data-dir and --song-url, then read the JSON, the log and
 * the exit code. In the longest test the order matters: a good download first fills the data
 * directory, and the bad answers and the offline start that follow are judged against that copy.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/net/desktop/ContentServer.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"

namespace {

// Takes the environment first, the reverse of RunTiles. Both are strings, so swapped arguments
// would still compile.
TilesRun Tiles(const std::string& env, const std::string& args) { return RunTiles(args, env); }

}  // namespace

TEST(CmdCatalogue, OfflineJsonShowsTheBuiltInTableAndItsTabs) {
    TempDir data, assets;
    // The folders must exist before the table is written into them, and their layout is the one
    // the program looks for under its assets directory.
    ASSERT_TRUE(platform::File::CreateDirectories(assets / "content/data/Configs").ok());
    ASSERT_TRUE(platform::File::WriteAtomic(assets / "content/data/Configs/songdata_global.txt",
                                            "id\tsongName\tlocation\n148\tOde\thot,mp3\n2\tTwo\tpiano\n")
                    .ok());
    TilesRun r = Tiles("TILES_ASSETS_DIR=" + assets.path() + " TILES_REMOTE_CONFIG_URL=",
                       "--data-dir " + data.path() + " catalogue --offline --json");
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = platform::ParseJsonText(r.out);
    ASSERT_TRUE(j.ok()) << r.out;
    EXPECT_EQ((*j)["source"], "built-in");
    ASSERT_EQ((*j)["songs"].size(), 2u);
    EXPECT_EQ((*j)["songs"][0]["songName"], "Ode");
    // The table has no column for this, so 48 is the value the program fills in by itself.
    EXPECT_EQ((*j)["songs"][0]["tickPerTile"], 48);
    // A location cell may name several tabs: "hot,mp3" puts song 148 under both, while song 2
    // appears under piano alone.
    EXPECT_EQ((*j)["locations"].dump(), R"({"hot":[148],"mp3":[148],"piano":[2]})");
}

// Uses the catalogue that ships with the build, so the checks avoid exact songs and ask for what
// the game needs: some songs, a MIDI address on the first and a hot tab.
TEST(CmdCatalogue, FirstStartOfflineUsesTheBuiltInCatalogueOfTheBuild) {
    TempDir data;
    TilesRun r = Tiles("TILES_ASSETS_DIR= TILES_REMOTE_CONFIG_URL=",
                       "--data-dir " + data.path() + " catalogue --offline --json");
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = platform::ParseJsonText(r.out);
    ASSERT_TRUE(j.ok()) << r.out;
    EXPECT_EQ((*j)["source"], "built-in");
    ASSERT_FALSE((*j)["songs"].empty());
    EXPECT_FALSE((*j)["songs"][0]["urlMidiFile"].get<std::string>().empty());
    EXPECT_TRUE((*j)["locations"].contains("hot"));
}

// An address scheme the command does not support counts as a usage error, code 2, rather than a
// failed download that falls back to other songs.
TEST(CmdCatalogue, RejectsAUrlItCannotLoad) {
    TempDir data;
    TilesRun r = Tiles("", "--data-dir " + data.path() + " catalogue --song-url ftp://example/x.txt");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Tiles("", "catalogue --help").code, 0);
}

TEST(CmdCatalogue, NoRemoteConfigurationServiceMeansNoWaitForIt) {
    TempDir data, content;
    ASSERT_TRUE(
        platform::File::WriteAtomic(content / "songs.txt", "id\tsongName\tlocation\n7\tSeven\thot\n").ok());
    TilesRun r = Tiles("TILES_REMOTE_CONFIG_URL=", "--verbose --data-dir " + data.path() +
                                                       " catalogue --json --song-url file://" +
                                                       content.path() + "/songs.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    // The missing time-out line would prove little alone, as a run that logged nothing would pass
    // too. The Firebase line expected next shows that the log was there to be searched.
    EXPECT_EQ(r.err.find("Remote config time out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Could not resolve all Firebase dependencies"), std::string::npos) << r.err;
}

// The stored copy from a good download survives whatever a broken server answers next, and is the
// catalogue those starts show.
TEST(CmdCatalogue, JunkFromTheServerNeverReplacesTheStoredCopy) {
    // Two directories keep the sides apart: data belongs to the program and holds its stored copy,
    // content is what the server hands out.
    TempDir data, content;
    platform::ContentServer server(content.path());
    ASSERT_TRUE(server.Start().ok());
    const std::string path = "/data/Configs/songdata_global.txt";
    const std::string table = content.path() + path;
    ASSERT_TRUE(platform::File::CreateDirectories(content / "data/Configs").ok());
    auto catalogue = [&] {
        return Tiles("TILES_REMOTE_CONFIG_URL=",
                     "--data-dir " + data.path() + " catalogue --json --song-url " + server.Url(path));
    };
    // Boils a run down to its source and the song ids in listed order, such as "online 148 31", so
    // one comparison catches a wrong source, a lost song or a changed order. Output that is not
    // JSON comes back as text and shows up in the failure message.
    auto sourceAndIds = [](const TilesRun& r) {
        auto j = platform::ParseJsonText(r.out);
        if (!j.ok()) return std::string("not JSON: ") + r.out;
        std::string ids;
        for (const auto& s : (*j)["songs"].elements()) ids += " " + std::to_string(s["id"].get<int>());
        return (*j)["source"].get<std::string>() + ids;
    };

    ASSERT_TRUE(
        platform::File::WriteAtomic(table, "id\tsongName\tlocation\n148\tOde\thot\n31\tCanon\tpiano\n").ok());
    TilesRun first = catalogue();
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(sourceAndIds(first), "online 148 31");
    // Keeps the exact bytes of the good copy. The later checks compare against them, because a
    // rewritten file could still list the same songs.
    const auto stored = platform::File::ReadAll(data / "songdata_global.txt");
    ASSERT_TRUE(stored.ok());

    // The bodies arrive as successful downloads, so the program has to judge the content itself.
    // The random bytes are given with a length because they contain a zero byte, which would
    // otherwise end the string.
    const std::pair<const char*, std::string> bodies[] = {
        {"sign-in page", "<!DOCTYPE html>\n<html><head><title>Sign in</title></head></html>\n"},
        {"random bytes", std::string("\x8f\x00\x13\tzz\n\xff\xfe\t\x01", 10)},
        {"passwd", *platform::File::ReadAll("/etc/passwd")},
        {"header only", "id\tsongName\tlocation\n"},
        {"empty", ""},
    };
    for (const auto& [what, body] : bodies) {
        ASSERT_TRUE(platform::File::WriteAtomic(table, body).ok());
        TilesRun r = catalogue();
        EXPECT_EQ(r.code, 0) << what << ": " << r.err;
        EXPECT_EQ(sourceAndIds(r), "stored 148 31") << what;
        EXPECT_TRUE(*platform::File::ReadAll(data / "songdata_global.txt") == *stored) << what;
    }
    // A redirect without a Location, a server error: the same.
    for (int status : {301, 500}) {
        // The fault overrides the answer for this path until ClearFaults, which has to run before
        // the next round so that the statuses do not mix.
        server.AddFault({.path = path, .status = status});
        TilesRun r = catalogue();
        EXPECT_EQ(sourceAndIds(r), "stored 148 31") << status;
        EXPECT_TRUE(*platform::File::ReadAll(data / "songdata_global.txt") == *stored) << status;
        server.ClearFaults();
    }
    // A first start whose download fails has no stored copy yet: normal, not an error line.
    {
        // Needs its own data directory, since the shared one already holds a stored copy and would
        // answer "stored".
        TempDir fresh;
        server.AddFault({.path = path, .status = 503});
        TilesRun r = Tiles("TILES_REMOTE_CONFIG_URL=",
                           "--data-dir " + fresh.path() + " catalogue --json --song-url " + server.Url(path));
        server.ClearFaults();
        // Compares the eight letters of "built-in" and leaves out the ids, which depend on the
        // songs in the build.
        EXPECT_EQ(sourceAndIds(r).substr(0, 8), "built-in");
        EXPECT_EQ(r.err.find("can not be found"), std::string::npos) << r.err;
    }
    // And offline, the next start still has the songs.
    TilesRun offline =
        Tiles("TILES_REMOTE_CONFIG_URL=", "--data-dir " + data.path() + " catalogue --offline --json");
    EXPECT_EQ(sourceAndIds(offline), "stored 148 31");
}
