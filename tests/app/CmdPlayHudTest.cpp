// `tiles play` reports what the heads-up display counted and can photograph the play screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gameplay/TinyMidi.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "support/JsonText.h"
#include "support/RunTiles.h"
#include "support/SongFileFixture.h"

namespace {

struct CmdPlayHud : SongFileFixture {
    TilesRun Play(const std::string& args) {
        return RunTiles("--data-dir " + dir + " play " + midi + " " + args);
    }
};

}  // namespace

TEST_F(CmdPlayHud, ReportsScoreStreakStarsAndDiamonds) {
    const TilesRun r = Play("--headless --auto --tick-per-tile 480 --seconds 30 --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = testjson::Parse(r.out);
    for (const char* key : {"score", "bestPerfectStreak", "star", "diamondCollected"})
        ASSERT_TRUE(j.contains(key)) << key;
    // A point a tile at least; bonus tiles count as taps but score nothing.
    EXPECT_GE(j["score"].get<int>(), j["tilesTapped"].get<int>() - j["diamondCollected"].get<int>());
    // Two loops and more of a 12-row chart: every star and the crowns up to two passes.
    EXPECT_GE(j["star"].get<int>(), 5);
    EXPECT_LE(j["star"].get<int>(), 6);
    EXPECT_GE(j["bestPerfectStreak"].get<int>(), 0);
}

TEST_F(CmdPlayHud, ScreenshotOfEachThemeMidSong) {
    platform::InstallDesktopGraphics();
    for (const char* theme : {"normal", "rain"}) {
        SCOPED_TRACE(theme);
        const std::string png = dir + "/" + theme + ".png";
        const TilesRun r =
            Play("--headless --auto --tick-per-tile 480 --seconds 6 --theme " + std::string(theme) +
                 " --screenshot " + png + " --screenshot-at 4 --width 270 --height 480");
        ASSERT_EQ(r.code, 0) << r.err;
        auto bytes = platform::File::ReadAll(png);
        ASSERT_TRUE(bytes.ok());
        auto frame = platform::ImageCodec::Current()->Decode(*bytes);
        ASSERT_TRUE(frame.ok()) << frame.error();
        EXPECT_EQ(frame->width, 270);
        EXPECT_EQ(frame->height, 480);
        // The theme's dark background covers the camera's light clear colour.
        const uint8_t* p = frame->At(5, 240);
        EXPECT_LT(p[0] + p[1] + p[2], 3 * 160);
    }
    const TilesRun r = Play("--screenshot " + dir + "/x.png");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}
