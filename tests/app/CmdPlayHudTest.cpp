// `tiles play` reports what the heads-up display counted and can photograph the play screen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "gameplay/TinyMidi.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/storage/File.h"

namespace {

struct CmdPlayHud : testing::Test {
    std::string dir = testing::TempDir() + "tiles-playhud-" + std::to_string(::getpid());
    std::string midi = dir + "/song.mid";
    void SetUp() override {
        std::filesystem::create_directories(dir);
        const auto bytes = tinymidi::EvenNotes(12);
        std::ofstream(midi, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Exit code; stdout in `out`.
    int Run(const std::string& args, std::string& out) {
        const std::string cmd = std::string(TILES_BINARY) + " --data-dir " + dir + " " + args + " >" + dir +
                                "/out.txt 2>" + dir + "/err.txt";
        const int status = std::system(cmd.c_str());
        out = platform::File::ReadAll(dir + "/out.txt").value();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST_F(CmdPlayHud, ReportsScoreStreakStarsAndDiamonds) {
    std::string out;
    ASSERT_EQ(Run("play " + midi + " --headless --auto --tick-per-tile 480 --seconds 30 --json", out), 0)
        << platform::File::ReadAll(dir + "/err.txt").value();
    const auto j = nlohmann::json::parse(out);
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
        std::string out;
        ASSERT_EQ(Run("play " + midi + " --headless --auto --tick-per-tile 480 --seconds 6 --theme " + theme +
                          " --screenshot " + png + " --screenshot-at 4 --width 270 --height 480",
                      out),
                  0)
            << platform::File::ReadAll(dir + "/err.txt").value();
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
    std::string out;
    EXPECT_NE(Run("play " + midi + " --screenshot " + dir + "/x.png", out), 0) << "needs --headless";
}
