/*
 * Checks that `tiles cloud` turns a backend's answers into JSON on stdout and an exit code. The
 * first test talks to a running backend and is skipped without one; the second needs none. Code 1
 * stands for a call that failed, code 2 for a command line that was wrong.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/serial/Json.h"
#include "support/RunTiles.h"

namespace {

TEST(CmdCloud, PrintsTheBackendsAnswerAsJson) {
    const char* url = std::getenv("TILES_CLOUD_URL");
    if (!url || !*url) GTEST_SKIP() << "no cloud backend running (start it with scripts/cloud.sh start)";

    TilesRun status = RunTiles("cloud status");
    ASSERT_EQ(status.code, 0) << status.err;
    auto up = platform::ParseJsonText(status.out);
    ASSERT_TRUE(up) << status.out;
    EXPECT_EQ((*up)["up"], true);
    EXPECT_GT((*up)["server_time"].get<int64_t>(), 0);

    TilesRun ranking = RunTiles("cloud call GetGlobalRanking --param limit=1 --param total_ranking=0");
    ASSERT_EQ(ranking.code, 0) << ranking.err;
    auto board = platform::ParseJsonText(ranking.out);
    ASSERT_TRUE(board) << ranking.out;
    // At most one, not exactly one: a new backend may have no ranked players yet.
    EXPECT_LE((*board)["result"]["data"].size(), 1u);

    // A refused call still prints JSON, so scripts can read the error code and the HTTP status.
    TilesRun bad = RunTiles("cloud call Login --text 'user_data_raw={}'");
    EXPECT_EQ(bad.code, 1);
    auto error = platform::ParseJsonText(bad.out);
    ASSERT_TRUE(error) << bad.out;
    EXPECT_EQ((*error)["code"], 141);
    EXPECT_EQ((*error)["http_status"], 400);
}

// Nothing is expected to listen on port 1 of this machine, so the connection fails without a real
// server.
TEST(CmdCloud, ABackendThatIsNotThereIsAnError) {
    TilesRun r = RunTiles("cloud status", "TILES_CLOUD_URL=http://127.0.0.1:1/parse");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("\"up\":false"), std::string::npos) << r.out;
    TilesRun bad = RunTiles("cloud call Login --param novalue");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("KEY=VALUE"), std::string::npos) << bad.err;
}

}  // namespace
