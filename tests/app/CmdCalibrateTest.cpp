// `tiles calibrate` end to end with a simulated player whose taps carry their own time stamps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/serial/Json.h"
#include "support/JsonText.h"
#include "support/RunTiles.h"

namespace {

// The process id in the directory name keeps test processes running at once apart. Removing the
// directory after each test means a prefs.json found later was written by that test's own run.
struct CmdCalibrate : testing::Test {
    std::string dir = testing::TempDir() + "tiles-calibrate-" + std::to_string(::getpid());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    TilesRun Run(const std::string& rest) {
        return RunTiles("--headless --data-dir " + dir + " calibrate " + rest);
    }
    platform::Json Prefs() {
        // A file that cannot be opened reads as an empty string here, so a test checks the parsed
        // result for null before it indexes into it.
        std::ifstream in(dir + "/prefs.json");
        return testjson::Parse(std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

}  // namespace

TEST_F(CmdCalibrate, TapsThirtyMillisecondsLateStoreThirty) {
    const TilesRun r = Run("--simulate-ms 30 --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = testjson::Parse(r.out);
    EXPECT_NEAR(j["audioOffsetMs"].get<double>(), 30.0, 1.0);
    EXPECT_EQ(j["audioTaps"].get<int>(), 20);
    EXPECT_NEAR(j["visualOffsetMs"].get<double>(), 30.0, 1.0);
    const auto prefs = Prefs();
    ASSERT_FALSE(prefs.is_null());
    // The stored value is checked apart from the printed one, since a run could report the offset
    // without saving it.
    EXPECT_NEAR(prefs["floats"]["audio_offset_ms"].get<double>(), 30.0, 1.0);
}

TEST_F(CmdCalibrate, HeadlessWithoutAPlayerFailsAndStoresNothing) {
    const TilesRun r = Run("");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("--simulate-ms"), std::string::npos) << r.err;
    // A failed run must leave no preferences file behind, not even one with a zero offset.
    EXPECT_FALSE(std::filesystem::exists(dir + "/prefs.json"));
}
