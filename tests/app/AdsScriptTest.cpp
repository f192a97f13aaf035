// The program itself against a content server with the built house ads: a scripted player without
// enough diamonds for a song watches an ad for five more, then closes the next one early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/net/desktop/ContentServer.h"
#include "platform/storage/File.h"
#include "support/BuiltAsset.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"

using testing::HasSubstr;

namespace {

struct AdsScript : testing::Test {
    TempDir data;
    platform::ContentServer server{BuiltAsset("content")};
    void SetUp() override { ASSERT_TRUE(server.Start().ok()); }
    TilesRun Run(const std::string& script) {
        const std::string path = data / "script.txt";
        EXPECT_TRUE(platform::File::WriteAtomic(path, script).ok());
        return RunTiles("--headless --json --data-dir " + data.path() + " --script " + path,
                        "TILES_CONTENT_SERVER=" + server.Url());
    }
};

TEST_F(AdsScript, AWatchedAdGivesFiveDiamondsAndAnEarlyCloseNothing) {
    TilesRun r = Run(R"(wait GamePlay 20
        demo 25
        give-up
        wait Result 15
        tap-text Songlist
        wait Songlist
        buy-song 144
        wait WatchAds 3
        tap-text Watch
        wait HouseAd 3
        expect-text Reward in
        ad-watch
        buy-song 144
        tap-text Watch
        wait HouseAd 3
        ad-close
        ad-watch
    )");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_THAT(
        r.out,
        HasSubstr(
            R"({"step":12,"command":"ad-watch","ok":true,"screen":"Songlist","popups":[],"diamond":15)"));
    EXPECT_THAT(
        r.out,
        HasSubstr(
            R"({"step":16,"command":"ad-close","ok":true,"screen":"Songlist","popups":["WatchAds"],"diamond":15)"));
    EXPECT_THAT(r.err, HasSubstr("step 17: no house ad is showing on Songlist"));
}

}  // namespace
