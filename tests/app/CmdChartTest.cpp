/*
 * Feeds small MIDI files to `tiles chart` and checks the rows it works out. Song builds the input
 * in memory, WriteFile puts it in a temporary directory, and the command's JSON or table is read
 * back from its output. The same song goes through the default sample mode and through recording
 * mode, so the expected numbers of the two tests can be compared directly.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/serial/Json.h"
#include "support/JsonText.h"
#include "support/MidiBuilder.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"

namespace {

using ProcessResult = TilesRun;

ProcessResult Tiles(const std::string& args, const TempDir&) { return RunTiles(args); }

std::string WriteFile(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path reaches the command.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A tempo of 600000 microseconds a beat gives 60000000 / 600000 = 100 bpm. Ten notes start 240
// ticks apart, and the first lasts 20 ticks instead of 200 to bring out the handling of short
// notes.
std::vector<uint8_t> Song() {
    testmidi::MidiBuilder m(480);
    m.Track().Name("Conductor").Tempo(600000);
    auto& t = m.Track().Name("Melody");
    for (int i = 0; i < 10; ++i) t.Note(uint64_t(i) * 240, i == 0 ? 20 : 200, uint8_t(60 + i), 116);
    return m.Build();
}

}  // namespace

TEST(CmdChart, JsonInSampleMode) {
    TempDir dir;
    const ProcessResult r =
        Tiles("chart " + WriteFile(dir, "song.mid", Song()) + " --json --tick-per-tile 120", dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = testjson::Parse(r.out);
    EXPECT_EQ(j["division"], 480);
    EXPECT_EQ(j["bpm"], 100);
    EXPECT_EQ(float(j["tickDuration"].get<double>()), 0.6f / 480.0f);  // round-trips the float
    EXPECT_EQ(j["denominator"], 2);
    ASSERT_EQ(j["tracks"].size(), 2u);
    EXPECT_EQ(j["tracks"][1]["name"], "Melody");
    EXPECT_EQ(j["tracks"][1]["noteCount"], 10);
    // Works out to 4.8 * 4 * 1.667, about 32 units a second. JSON numbers are read as doubles, so
    // they are cast back to float before an exact comparison.
    EXPECT_EQ(float(j["cameraSpeed"].get<double>()), 4.8f * (480.0f / 120.0f) * (100.0f / 60.0f));
    const auto& rows = j["rows"];
    ASSERT_EQ(rows.size(), 11u);  // the first note is short: a silent partner follows its row
    EXPECT_EQ(rows[0]["notes"].size(), 1u);
    EXPECT_EQ(rows[0]["notes"][0]["volume"], 1.0);
    EXPECT_TRUE(rows[1]["notes"].empty());
    EXPECT_EQ(rows[1]["y"], rows[0]["y"]);
    // The note itself lasts 20 ticks, but here the row spans the 240 up to the next note. That is
    // two tiles of 120, hence "long".
    EXPECT_EQ(rows[0]["main"]["totalTick"], 240);
    EXPECT_EQ(rows[0]["kind"], "long");
    EXPECT_EQ(rows[10]["kind"], "short");
    EXPECT_EQ(float(rows[10]["height"].get<double>()), 4.8f);
    const float speed = float(j["cameraSpeed"].get<double>());
    // Row 2 holds the second note, as row 1 is the silent partner. The 2 is a lead in seconds: a
    // row appearing at 0.3 s would sit at 32 * 2.3 = 73.6.
    EXPECT_EQ(float(rows[2]["y"].get<double>()),
              speed * (float(rows[2]["main"]["timeAppear"].get<double>()) + 2.0f));
}

TEST(CmdChart, RecordingModeRowsHaveNoNotes) {
    TempDir dir;
    const ProcessResult r =
        Tiles("chart " + WriteFile(dir, "song.mid", Song()) + " --json --mode recording", dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = testjson::Parse(r.out);
    // One row a note, with no silent partner for the short one.
    ASSERT_EQ(j["rows"].size(), 10u);
    // Null, unlike the empty list a silent partner has in sample mode.
    EXPECT_TRUE(j["rows"][0]["notes"].is_null());
    EXPECT_EQ(j["rows"][0]["timeAppearGroup"], 0.0);
    // Recording mode keeps the note's own length of 20 ticks, where sample mode gave 240.
    EXPECT_EQ(j["rows"][0]["main"]["totalTick"], 20);
}

TEST(CmdChart, TableAndFailures) {
    TempDir dir;
    const std::string song = WriteFile(dir, "song.mid", Song());
    const ProcessResult table = Tiles("chart " + song, dir);
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_NE(table.out.find("bpm 100"), std::string::npos);
    EXPECT_NE(table.out.find("Conductor  (left out)"), std::string::npos);
    EXPECT_TRUE(table.err.empty()) << table.err;

    // The file ends right after the header's tag and length, so the six bytes it announces are
    // missing.
    const ProcessResult bad =
        Tiles("chart " + WriteFile(dir, "bad.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6}), dir);
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_NE(bad.err.find("truncated header chunk"), std::string::npos) << bad.err;

    EXPECT_NE(Tiles("chart " + song + " --tick-per-tile 0", dir).code, 0);
    EXPECT_NE(Tiles("chart " + song + " --mode loud", dir).code, 0);
    EXPECT_NE(Tiles("chart " + (dir / "missing.mid"), dir).code, 0);
}
