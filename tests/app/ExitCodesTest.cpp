// What the `tiles` command line says and returns when something is wrong: one exit code for bad
// usage or unusable input, one line per problem, and no silent fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunTiles.h"
#include "support/SongFileFixture.h"

namespace {

using ExitCodes = SongFileFixture;

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST_F(ExitCodes, UsageErrorsAndBadInputExitTwo) {
    std::ofstream(dir + "/junk.mid") << "not a midi file";
    const std::string d = "--data-dir " + dir + " ";
    const std::string cases[] = {
        d + "play --bogus",                             // the parser's own errors
        d + "chart",                                    // a missing argument
        d + "--headless --frames 0",                    // a value out of range
        d + "play " + dir + "/missing.mid --headless",  // the program's own
        d + "chart " + dir + "/junk.mid",               //
        d + "profile dump " + dir + "/junk.mid",        //
        d + "play --song -3 --headless",                //
        d + "sound --chord 200",                        //
    };
    for (const std::string& args : cases) {
        TilesRun r = RunTiles(args);
        EXPECT_EQ(r.code, 2) << args << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    EXPECT_EQ(RunTiles("play --help").code, 0);
    EXPECT_NE(RunTiles("--help").out.find("Exit codes: 0 done; 2 bad usage"), std::string::npos);
}

TEST_F(ExitCodes, OneClearLinePerProblem) {
    std::ofstream(dir + "/junk.mid") << "not a midi file";
    const std::string d = "--data-dir " + dir + " ";
    {
        TilesRun r = RunTiles(d + "play " + dir + "/junk.mid --headless");
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("junk.mid: not a Standard MIDI File"), std::string::npos) << r.err;
    }
    {
        TilesRun r = RunTiles(d + "play --song -3 --headless");
        EXPECT_NE(r.err.find("no built-in song with id -3"), std::string::npos) << r.err;
    }
    {
        TilesRun r = RunTiles(d + "play " + midi + " --headless --seconds 1 --theme bogus");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("warning: no theme \"bogus\" (there are normal, rain)"), std::string::npos)
            << r.err;
        EXPECT_TRUE(RunTiles(d + "play " + midi + " --headless --seconds 1 --theme rain").err.empty());
    }
}

// Without a display SDL would quietly pick a driver that shows nothing and the song would play on,
// unseen, for ever.
TEST_F(ExitCodes, NoDisplayIsAnErrorNotAnInvisibleWindow) {
    TilesRun r =
        RunTiles("--data-dir " + dir + " play " + midi,
                 "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 20");
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("tiles play: cannot open a window"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(try --headless)"), std::string::npos) << r.err;
    TilesRun game =
        RunTiles("--data-dir " + dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20");
    EXPECT_EQ(game.code, 3) << game.err;
    EXPECT_NE(game.err.find("tiles: cannot open a window"), std::string::npos) << game.err;
}

// One limit for every reader of song files; a sparse file costs no disk.
TEST_F(ExitCodes, HugeMidiFileIsRefusedByPlayAndChart) {
    const std::string huge = dir + "/huge.mid";
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
    for (const std::string& cmd : {"play " + huge + " --headless", "chart " + huge}) {
        TilesRun r = RunTiles("--data-dir " + dir + " " + cmd);
        EXPECT_EQ(r.code, 2) << cmd;
        EXPECT_NE(r.err.find("huge.mid: file of 67108865 bytes is larger than the limit of 67108864 bytes"),
                  std::string::npos)
            << cmd << ": " << r.err;
    }
}

// A stop or Ctrl-C ends a windowed run the way closing the window does (the window layer turns them
// into its quit event): the run reports and the program exits normally, so the game saves, instead
// of dying on the signal.
TEST_F(ExitCodes, TerminationSignalEndsTheRunLikeClosingTheWindow) {
    for (const char* sig : {"TERM", "INT"}) {
        TilesRun r = RunTiles(
            "--data-dir " + dir + " play " + midi,
            std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s ") + sig +
                " 2");
        EXPECT_EQ(r.code, 0) << sig << ": " << r.err;
        EXPECT_NE(r.out.find("tiles tapped"), std::string::npos) << sig << ": " << r.out;
    }
}
