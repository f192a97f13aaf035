// `tiles` with no sub-command is the game: headless frames, scripts and their failures, through the
// built program with a data directory of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/render/ImageCodec.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/storage/File.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"

using testing::HasSubstr;

namespace {

// Each test gets a fresh data directory, so its first run is a first start. Runs within one test
// share the directory, and what one saves shapes the next.
struct CmdGame : testing::Test {
    TempDir data;
    std::string Args(const std::string& rest) { return "--offline --data-dir " + data.path() + " " + rest; }
    // The path is fixed, so a second script replaces the first. That works because a run has ended
    // before the next script is written.
    std::string Script(const std::string& text) {
        const std::string path = data / "script.txt";
        EXPECT_TRUE(platform::File::WriteAtomic(path, text).ok());
        return path;
    }
};

TEST_F(CmdGame, FirstFrameIsTheLoadingScreen) {
    const std::string png = data / "shot.png";
    TilesRun r = RunTiles(Args("--headless --frames 1 --width 270 --height 480 --screenshot " + png));
    ASSERT_EQ(r.code, 0) << r.err;
    // Decoding happens in the test's own process, which needs its own graphics installed.
    platform::InstallDesktopGraphics();
    auto frame = platform::ImageCodec::Current()->Decode(*platform::File::ReadAll(png));
    ASSERT_TRUE(frame.ok()) << frame.error();
    const uint8_t* corner = frame->At(5, 5);  // the loading screen's dark backdrop
    EXPECT_LT(corner[0], 60);
    EXPECT_LT(corner[2], 80);
}

TEST_F(CmdGame, ScriptStepsPrintAndTheFirstFailureEndsTheRun) {
    // The first start plays the tutorial; the list comes on the way back.
    TilesRun r = RunTiles(Args("--headless --json --script " +
                               Script("wait GamePlay\nwait Result 1  # nobody missed yet\nquit\n")));
    EXPECT_EQ(r.code, 1);
    // Nothing may follow this message: the failed step 2 ends the run and `quit` is not reached.
    EXPECT_THAT(r.err, testing::EndsWith("\nstep 2: waited 1 s for Result, still GamePlay\n"));
    EXPECT_THAT(
        r.out,
        HasSubstr(
            R"({"step":1,"command":"wait GamePlay","ok":true,"screen":"GamePlay","popups":[],"diamond":10,"exp":0})"));
    // The failed step is printed too, and its command appears without the comment that followed it
    // in the script.
    EXPECT_THAT(r.out, HasSubstr(R"({"step":2,"command":"wait Result 1","ok":false,"screen":"GamePlay")"));

    // Relies on the run above having used the same data directory: this is no longer a first
    // start, so the song list comes up instead of the tutorial.
    r = RunTiles(Args("--headless --script " + Script("wait Songlist 5\nexpect-text Ode to Joy\nquit\n")));
    EXPECT_EQ(r.code, 0) << r.err;
    // Without --json, steps that succeed print nothing.
    EXPECT_EQ(r.out, "");
}

TEST_F(CmdGame, BadScriptsAreRefused) {
    TilesRun r = RunTiles(Args("--headless --script " + Script("wait\n")));
    // Code 2 marks a script that could not be read or understood, as opposed to the 1 of a step
    // that failed while playing.
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("line 1: wait NAME [SECONDS]"));
    r = RunTiles(Args("--headless --script " + (data / "missing.txt")));
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("missing.txt"));
    // The script belongs to the game itself, so a sub-command refuses it. The file x.txt is never
    // created, and the message has to name the option.
    r = RunTiles(Args("--script x.txt catalogue"));
    EXPECT_NE(r.code, 0);
    EXPECT_THAT(r.err, HasSubstr("--script"));
}

}  // namespace
