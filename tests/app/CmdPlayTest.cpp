// `tiles play` headless, end to end: auto play of a small song, a run nobody taps, and bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/serial/Json.h"
#include "support/JsonText.h"
#include "support/MidiBuilder.h"
#include "support/RunTiles.h"
#include "support/SongFileFixture.h"

namespace {

using RunResult = TilesRun;

// The data directory goes before the subcommand, so each test's args can begin with the command
// itself.
RunResult Tiles(const std::string& args, const std::string& dir) {
    return RunTiles("--data-dir " + dir + " " + args);
}

using CmdPlay = SongFileFixture;

}  // namespace

TEST_F(CmdPlay, HeadlessAutoPlaysLoopsAndReportsCounts) {
    // 12 quarter notes at 120 bpm: about 10 s a loop at first, then faster.
    RunResult r = Tiles("play " + midi + " --headless --auto --tick-per-tile 480 --seconds 30 --json", dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = testjson::Parse(r.out);
    // The first loop takes about 10 s and the second, at speed 1.2, about 8.3 s, so two loops end
    // near 18 s, well inside the 30 s run.
    EXPECT_GE(j["loopsCompleted"].get<int>(), 2);
    const int loops = j["loopsCompleted"].get<int>();
    // The speed grows by a fixed 0.2 for each finished loop and does not compound: after two loops
    // it is 1.4, not 1.44.
    EXPECT_NEAR(j["speedFactor"].get<float>(), 1.0f + 0.2f * static_cast<float>(loops), 1e-5);
    // Only a lower bound is possible, because the loop under way when time runs out adds taps of
    // its own: two finished loops give at least 24.
    EXPECT_GE(j["tilesTapped"].get<int>(), 12 * loops);
    // A tile has to be on the board before it can be tapped, and rows that are still coming down
    // only widen the gap.
    EXPECT_GE(j["rowsSpawned"].get<int>(), j["tilesTapped"].get<int>());
    // A quarter note fills exactly one tile at 480 ticks per tile, so nothing in this song becomes
    // a long tile.
    EXPECT_EQ(j["longTilesFinished"].get<int>(), 0);
    EXPECT_EQ(j["misses"].get<int>(), 0);
    EXPECT_EQ(j["state"], "Playing");
}

TEST_F(CmdPlay, HeadlessWithoutAutoMissesTheFirstTileAndWaits) {
    RunResult r = Tiles("play " + midi + " --headless --tick-per-tile 480 --seconds 10 --json", dir);
    // Missing a tile is a result of the game, not an error of the command, so the exit code stays
    // 0.
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = testjson::Parse(r.out);
    // The count is exact: the first miss puts the game back to Ready, so the rest of the 10 s adds
    // no further misses.
    EXPECT_EQ(j["misses"].get<int>(), 1);
    EXPECT_EQ(j["tilesTapped"].get<int>(), 0);
    EXPECT_EQ(j["state"], "Ready");
    EXPECT_EQ(j["loopsCompleted"].get<int>(), 0);
}

TEST_F(CmdPlay, BadInputFailsWithAMessage) {
    struct Case {
        std::string args, message;
    };
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child process opens it.
    std::ofstream(dir + "/junk.mid") << "not a midi file";
    // Each case is wrong in one way only, so its message can be tied to one check. Song 0 is a
    // valid id, for instance, and fails here only because a MIDI file is given as well; DDJK
    // repeats a letter, while D1JK has four different keys but one is a digit.
    const Case cases[] = {
        {"play " + dir + "/missing.mid --headless", "missing.mid"},
        {"play " + dir + "/junk.mid --headless", "junk.mid"},
        {"play " + midi + " --headless --tick-per-tile 0", "--tick-per-tile"},
        {"play " + midi + " --headless --mp3 " + dir + "/missing.mp3", "missing.mp3"},
        {"play --headless", "--song"},
        {"play --headless --song 999999", "no built-in song with id 999999"},
        {"play " + midi + " --headless --song 0", "not both"},
        {"play " + midi + " --headless --keys DDJK", "--keys: lane keys must differ"},
        {"play " + midi + " --headless --keys D1JK", "--keys: lane keys must be letters"},
    };
    for (const Case& c : cases) {
        RunResult r = Tiles(c.args, dir);
        EXPECT_NE(r.code, 0) << c.args;
        // The message is looked for in the error output alone; printing it to standard output
        // would not pass.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    const std::string help = Tiles("play --help", dir).out;
    for (const char* word : {"--tick-per-tile", "--demo", "--keys", "D F J K", "Space", "Escape"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST_F(CmdPlay, BuiltInSongsPlayFromTheShippedCatalogue) {
    // The first catalogue song is the tutorial; a song with a recording plays in recording mode.
    for (const char* song : {"0", "148"}) {
        RunResult r =
            Tiles(std::string("play --headless --auto --song ") + song + " --seconds 20 --json", dir);
        ASSERT_EQ(r.code, 0) << song << ": " << r.err;
        const auto j = testjson::Parse(r.out);
        EXPECT_GT(j["tilesTapped"].get<int>(), 10) << song;
        EXPECT_EQ(j["misses"].get<int>(), 0) << song;
    }
}

TEST_F(CmdPlay, AFileWithNothingToPlayExitsTwo) {
    // Nine notes: no track long enough to make a chart.
    const auto bytes = tinymidi::EvenNotes(9);
    const std::string shortSong = dir + "/short.mid";
    // Binary mode keeps the MIDI bytes as they are, and the cast is needed because the stream
    // writes char.
    std::ofstream(shortSong, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    RunResult r = Tiles("play " + shortSong + " --headless --seconds 5", dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("short.mid: no notes to play"), std::string::npos) << r.err;
    // The problem is reported on the error output only, so a caller reading standard output gets
    // nothing it could take for a result.
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(CmdPlay, APassEndingOnAChordWithALongNoteLoopsOnInRecordingMode) {
    // Eleven quarter notes, then a chord of a three-tile note and, from a second track (so it comes
    // last in the chart), a half-tile one.
    testmidi::MidiBuilder m;
    auto& melody = m.Track();
    // Pitches 60 to 70 start at ticks 0 to 4800, one tile apart. The long note then starts at 11 *
    // 480 = 5280 and lasts 1440 ticks, which is three tiles of 480.
    for (uint64_t i = 0; i < 11; ++i) melody.Note(i * 480, 480, uint8_t(60 + i));
    melody.Note(11 * 480, 1440, 72);
    auto& bass = m.Track();
    // The bass rests after its ninth note and comes back at tick 5280, together with the melody's
    // long note. With that last note it has ten, one more than the nine that are too few for a
    // chart in the test above.
    for (uint64_t i = 0; i < 9; ++i) bass.Note(i * 480, 480, uint8_t(40 + i));
    bass.Note(11 * 480, 240, 48);
    const auto bytes = m.Build();
    const std::string chord = dir + "/chord.mid";
    std::ofstream(chord, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Any recording puts the chart in recording mode, a row per note.
    const std::string mp3 = (std::filesystem::path(TILES_BINARY).parent_path() /
                             "assets/content/data/Songs/148OdetoJoyBeethoven.mp3")
                                .string();
    // Checked here so that an absent asset fails with its path, not as an unexplained exit code of
    // the command.
    ASSERT_TRUE(std::filesystem::exists(mp3)) << mp3;
    for (const char* mode : {"--demo", "--auto"}) {
        SCOPED_TRACE(mode);
        RunResult r = Tiles("play " + chord + " --mp3 " + mp3 + " --headless " + mode +
                                " --tick-per-tile 480 --seconds 40 --json",
                            dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto j = testjson::Parse(r.out);
        const int loops = j["loopsCompleted"].get<int>();
        EXPECT_GE(loops, 2);
        EXPECT_EQ(j["misses"].get<int>(), 0);
        EXPECT_EQ(j["state"], "Playing");
        // Each pass holds one long note, at its very end. If the loop restarted before that note
        // was held out, this count would fall behind the loops.
        EXPECT_GE(j["longTilesFinished"].get<int>(), loops) << "the chord's long note is held to its end";
        // Only the demo player is held to perfect taps: a streak as long as the tap count means
        // that no tap, in any loop, broke it.
        if (std::string(mode) == "--demo") {
            EXPECT_EQ(j["bestPerfectStreak"].get<int>(), j["tilesTapped"].get<int>());
        }
    }
}
