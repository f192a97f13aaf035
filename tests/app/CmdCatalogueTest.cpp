#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"

namespace {

TilesRun Tiles(const std::string& env, const std::string& args) { return RunTiles(args, env); }

}  // namespace

TEST(CmdCatalogue, OfflineJsonShowsTheBuiltInTableAndItsTabs) {
    TempDir data, assets;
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
    EXPECT_EQ((*j)["songs"][0]["tickPerTile"], 48);
    EXPECT_EQ((*j)["locations"].dump(), R"({"hot":[148],"mp3":[148],"piano":[2]})");
}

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
    EXPECT_EQ(r.err.find("Remote config time out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Could not resolve all Firebase dependencies"), std::string::npos) << r.err;
}
