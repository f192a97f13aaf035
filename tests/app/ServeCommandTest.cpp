#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "support/ChildProcess.h"
#include "support/JsonText.h"
#include "support/NetHarness.h"

namespace {

// `tiles ARGS...` with its standard output on a pipe.
struct Child : ChildProcess {
    explicit Child(std::vector<std::string> args) : ChildProcess(TILES_BINARY, std::move(args)) {}
    int Interrupt() { return Stop(SIGINT); }
};

struct ServeCommandTest : testing::Test, NetHarness {
    std::shared_ptr<platform::HttpRequest> Fetch(const std::string& url) {
        auto r = platform::HttpRequest::Get(url);
        r->SetTimeout(10);
        r->Send();
        EXPECT_TRUE(RunUntil([&] { return r->isDone(); }));
        return r;
    }
};

}  // namespace

TEST_F(ServeCommandTest, ServesAFolderAndTakesFaultsOnTheControlPath) {
    Serve("/data/Configs/songdata_global.txt", "id\tsongName\n");
    Child serve({"serve", content.path(), "--port", "0", "--json"});
    auto info = testjson::Parse(serve.ReadLine());
    ASSERT_TRUE(info.is_object());
    std::string url = info["url"].get<std::string>();
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);

    EXPECT_EQ(Fetch(url + "/data/Configs/songdata_global.txt")->text(), "id\tsongName\n");
    EXPECT_EQ(Fetch(url + "/data/%2e%2e/%2e%2e/etc/passwd")->responseCode(), 404);
    EXPECT_FALSE(Fetch(url + "/_control/fault?path=/data/&status=503")->isHttpError());
    EXPECT_EQ(Fetch(url + "/data/Configs/songdata_global.txt")->responseCode(), 503);
    auto seen = testjson::Parse(Fetch(url + "/_control/requests")->text());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(serve.Interrupt(), 0);
}

TEST_F(ServeCommandTest, StartupFaultFlagsApply) {
    Serve("/songs/a.mp3", std::string(10000, 'a'));
    Child serve({"serve", content.path(), "--port", "0", "--json", "--truncate-after", "100"});
    std::string url = testjson::Parse(serve.ReadLine())["url"].get<std::string>();
    EXPECT_TRUE(Fetch(url + "/songs/a.mp3")->isNetworkError());
    EXPECT_EQ(serve.Interrupt(), 0);
}

TEST_F(ServeCommandTest, MissingFolderIsAClearError) {
    Child serve({"serve", content / "nowhere", "--port", "0"});
    EXPECT_NE(serve.Wait(), 0);
}
