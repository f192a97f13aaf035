/*
 * Runs the `profile` and `songs` commands as child processes on files in a fresh temporary
 * directory, and judges them by exit code, output and the files left behind. The usual path is a
 * round trip: a test writes JSON to disk, a write command turns it into the binary file, and a
 * dump command must give the same text back. The failing cases check that the reason is reported
 * and that no output file appears. The last test plants temp files beforehand to see which of them
 * a write clears away.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/serial/Nrbf.h"
#include "platform/storage/File.h"
#include "session/UserDataModel.h"
#include "support/DeadProcess.h"
#include "support/RunTiles.h"
#include "support/TempDir.h"

namespace {

using ProcessResult = TilesRun;

ProcessResult Tiles(const std::string& args, const TempDir&) { return RunTiles(args); }

// ASSERT macros need a void function and return only from it: after a failed write the calling
// test is marked failed but still runs on.
void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(platform::File::WriteAtomic(path, text));
}

}  // namespace

TEST(CmdProfile, JsonToFileAndBackIsExact) {
    TempDir dir;
    // The values sit on the edges: both ends of the 64-bit range, a negative count, a null entry
    // inside a list, and null beside empty lists, which must stay distinct. The key order and the
    // lack of spaces matter too, since the dump is compared as text.
    const std::string json =
        R"({"facebook_id":"","facebook_name":null,"profile":null,"device_sync_name":"dev","email":null,)"
        R"("diamond":-3,"total_tile":7,"exp":9223372036854775807,"song_data":[{"id":1,"score":2,"star":6,)"
        R"("total_tile":4},null],"song_buy":[],"song_unlock_with_ads":null,"favorite":[5],"index_update":1,)"
        R"("total_free_revive":0,"total_ranking":-9223372036854775808,"total_star":1,"total_crown":2})";
    Write(dir / "in.json", json);
    auto w = Tiles(
        "profile write " + (dir / "USERDATA_PROFILE") + " --from-json " + (dir / "in.json") + " --json", dir);
    ASSERT_EQ(w.code, 0) << w.err;
    EXPECT_NE(w.out.find("\"bytes\":"), std::string::npos);
    auto d = Tiles("profile dump " + (dir / "USERDATA_PROFILE"), dir);
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_EQ(d.out, json + "\n");
    // Reading the file in-process checks the stored value itself, not just that write and dump
    // agree with each other. The dereference relies on the file being there, which the successful
    // dump has shown.
    auto loaded = platform::FromNrbf<UserDataModel>(*platform::File::ReadAll(dir / "USERDATA_PROFILE"));
    ASSERT_TRUE(loaded);
    // A double cannot hold this number and would round it up to 9223372036854775808, so a detour
    // through floating point anywhere would show.
    EXPECT_EQ(loaded->exp, INT64_MAX);
}

TEST(CmdProfile, BadFilesExitTwoWithTheReason) {
    TempDir dir;
    Write(dir / "garbage", "hello");
    // This one is a well-formed binary file with the wrong type inside, so it gets past the format
    // check that stops `garbage` and must be refused by its class name.
    Write(dir / "song.bin", platform::ToNrbf(UserDataSong{}));
    // Valid JSON with a wrong value type, unlike broken.json below, which does not parse at all;
    // the two must give different reasons.
    Write(dir / "bad.json", "{\"diamond\": \"many\"}");
    Write(dir / "broken.json", "{");
    const std::pair<std::string, std::string> cases[] = {
        {"profile dump " + (dir / "missing"), "missing"},
        {"profile dump " + (dir / "garbage"), "not a readable profile file"},
        {"profile dump " + (dir / "song.bin"), "holds UserDataSong, not UserDataModel"},
        {"profile write " + (dir / "out") + " --from-json " + (dir / "bad.json"),
         "$.diamond: expected a number"},
        {"profile write " + (dir / "out") + " --from-json " + (dir / "broken.json"), "not valid JSON"},
        {"songs dump " + (dir / "garbage"), "not a readable songs file"},
    };
    for (const auto& [args, reason] : cases) {
        auto r = Tiles(args, dir);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find(reason), std::string::npos) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    // Both failing writes aim at this path, so bad input must be refused without leaving even an
    // empty file.
    EXPECT_FALSE(platform::File::Exists(dir / "out"));
}

TEST(CmdSongs, CatalogueCopyRoundTrips) {
    TempDir dir;
    // The accented title must come back as plain UTF-8 and not as an escape sequence; the empty
    // location, the null file name and the null song must survive as well.
    const std::string json =
        R"([{"id":3,"songName":"Bài ca","author":"","typeData":"ads","typeValue":0,"location":["Hot",""],)"
        R"("urlMidiFile":"m.mid","urlSongFile":null,"tickPerTile":96,"theme":"night"},null])";
    Write(dir / "songs.json", json);
    ASSERT_EQ(Tiles("songs write " + (dir / "songs.bin") + " --from-json " + (dir / "songs.json"), dir).code,
              0);
    auto d = Tiles("songs dump " + (dir / "songs.bin") + " --json", dir);
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_EQ(d.out, json + "\n");
}

// A killed write of the same file left its temp behind; a live writer's temp is not touched.
TEST(CmdProfile, WriteSweepsTempFilesOfKilledWritesOfThatFile) {
    TempDir dir;
    Write(dir / "in.json", "{\"diamond\":5}");
    // The process id in the name tells whether the writer is still alive; here it belongs to a
    // process that has ended.
    const std::string killed = dir / ("USERDATA_PROFILE.tmp-" + std::to_string(DeadProcessId()) + "-0");
    // The test's own id stands for a live writer, since this process keeps running while the
    // command does its sweep.
    const std::string running = dir / ("USERDATA_PROFILE.tmp-" + std::to_string(::getpid()) + "-0");
    // Its writer is dead too, so only the different target name can keep this file from being
    // swept.
    const std::string other = dir / ("songs.bin.tmp-" + std::to_string(DeadProcessId()) + "-0");
    for (const auto& path : {killed, running, other}) Write(path, std::string(4096, 'x'));
    auto w = Tiles("profile write " + (dir / "USERDATA_PROFILE") + " --from-json " + (dir / "in.json"), dir);
    ASSERT_EQ(w.code, 0) << w.err;
    EXPECT_FALSE(platform::File::Exists(killed));
    EXPECT_TRUE(platform::File::Exists(running));
    EXPECT_TRUE(platform::File::Exists(other));  // another file's: left to its own writer
}
