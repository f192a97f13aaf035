/*
 * Runs the built program through the shell, headless, and judges it by its exit status, the PNG it
 * saves and the text it leaves on standard error. Both tests keep their files in a TempDir.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/ImageCodec.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/storage/File.h"
#include "support/TempDir.h"

using namespace platform;

TEST(RunGame, HeadlessRunSavesAScreenshotOfTheTestScene) {
    TempDir dir;
    const std::string png = dir / "shot.png";
    const std::string cmd = std::string(TILES_BINARY) +
                            " --headless --frames 3 --width 270 --height 480 --screenshot " + png + " 2>" +
                            (dir / "err.txt");
    // system() gives back just a status, so the program's own words are read from err.txt when the
    // run fails; without a good run there is no picture to check.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << File::ReadAll(dir / "err.txt").value();
    InstallDesktopGraphics();
    auto bytes = File::ReadAll(png);
    ASSERT_TRUE(bytes.ok());
    auto frame = ImageCodec::Current()->Decode(*bytes);
    ASSERT_TRUE(frame.ok()) << frame.error();
    EXPECT_EQ(frame->width, 270);
    EXPECT_EQ(frame->height, 480);
    const uint8_t* top = frame->At(135, 10);  // the dark top bar
    EXPECT_LT(top[0], 100);
    const uint8_t* lane = frame->At(200, 470);  // near the bottom, under no tile yet
    EXPECT_GT(lane[0], 200);
}

TEST(RunGame, BadOptionsFailWithAMessage) {
    TempDir dir;
    const std::string err = dir / "err.txt";
    EXPECT_NE(std::system((std::string(TILES_BINARY) + " --headless --frames 0 2>" + err).c_str()), 0);
    EXPECT_NE(File::ReadAll(err).value().find("--frames"), std::string::npos);
    // `2>` truncates err.txt, so the text read next comes from this run alone.
    EXPECT_NE(
        std::system(
            (std::string(TILES_BINARY) + " --headless --screenshot /nonexistent/x.png 2>" + err).c_str()),
        0);
    EXPECT_NE(File::ReadAll(err).value().find("cannot write"), std::string::npos);
}
