/*
 * Starts the built program through the shell and judges it by its exit status, its messages and
 * the picture it saves. Stderr goes to a file in a temporary directory, which the tests read back
 * to check or show the message. Good options must produce a screenshot of the requested size;
 * wrong or misplaced ones must fail with a message that names the problem.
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
    // The window options work before or after `demo`.
    for (const char* args : {" --headless --frames 3 --width 270 --height 480 demo --screenshot ",
                             " --headless demo --frames 3 --width 270 --height 480 --screenshot "}) {
        SCOPED_TRACE(args);
        TempDir dir;
        const std::string png = dir / "shot.png";
        const std::string cmd = std::string(TILES_BINARY) + args + png + " 2>" + (dir / "err.txt");
        ASSERT_EQ(std::system(cmd.c_str()), 0) << File::ReadAll(dir / "err.txt").value();
        // The program ran in its own process, so this one has to install the graphics before
        // ImageCodec::Current can decode the file.
        InstallDesktopGraphics();
        auto bytes = File::ReadAll(png);
        ASSERT_TRUE(bytes.ok());
        auto frame = ImageCodec::Current()->Decode(*bytes);
        ASSERT_TRUE(frame.ok()) << frame.error();
        EXPECT_EQ(frame->width, 270);
        EXPECT_EQ(frame->height, 480);
        const uint8_t* top = frame->At(135, 10);  // the dark top bar
        EXPECT_LT(top[0], 100);
        // Rows count from the top, so 470 of 480 is close to the bottom edge. A dark bar above and
        // a bright lane here also show that the picture is neither blank nor upside down.
        const uint8_t* lane = frame->At(200, 470);  // near the bottom, under no tile yet
        EXPECT_GT(lane[0], 200);
    }
}

TEST(RunGame, BadOptionsFailWithAMessage) {
    TempDir dir;
    const std::string err = dir / "err.txt";
    // A nonzero status could have other causes, such as a program that did not start, so the
    // message is checked as well.
    EXPECT_NE(std::system((std::string(TILES_BINARY) + " --headless --frames 0 2>" + err).c_str()), 0);
    EXPECT_NE(File::ReadAll(err).value().find("--frames"), std::string::npos);
    EXPECT_NE(
        std::system(
            (std::string(TILES_BINARY) + " --headless --screenshot /nonexistent/x.png 2>" + err).c_str()),
        0);
    EXPECT_NE(File::ReadAll(err).value().find("cannot write"), std::string::npos);
}

TEST(RunGame, WindowOptionsAreRefusedWhereTheyWouldDoNothing) {
    TempDir dir;
    const std::string err = dir / "err.txt";
    const std::string mid = std::string(TILES_SOURCE_DIR) + "/README.md";  // refused before it is read
    // Two kinds of refusal: an option the sub-command has itself must be given after its name, and
    // one it has no use for is turned down wherever it stands.
    const std::pair<std::string, std::string> cases[] = {
        {" --headless --screenshot " + (dir / "g.png") + " play " + mid, "give it after `play`"},
        {" --width 300 play " + mid, "give it after `play`"},
        {" --headless play " + mid + " --frames 3", "--frames: does nothing for `play`"},
        {" --frames 2 chart " + mid, "does nothing for `chart`"},
        {" --software-renderer catalogue", "does nothing for `catalogue`"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_NE(std::system((std::string(TILES_BINARY) + args + " 2>" + err).c_str()), 0) << args;
        const std::string text = File::ReadAll(err).value();
        EXPECT_NE(text.find(message), std::string::npos) << args << "\n" << text;
    }
    // The refusal has to come before anything is drawn, so no picture may be left behind.
    EXPECT_FALSE(File::Exists(dir / "g.png"));
}
