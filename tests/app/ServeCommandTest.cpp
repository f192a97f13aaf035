/*
 * Starts the program's `serve` command as a child process and talks to it over HTTP. The tests
 * that get a server running pass port 0, read one line of JSON from the child to learn its url,
 * send their requests and end it with Interrupt, expecting 0. Fetch and the `post` helper send a
 * request and then run the harness until it is done, so their callers can read the answer at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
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
    // If the request is not done when RunUntil gives up, the expectation fails but the request is
    // still returned, so the caller's own checks may fail after it.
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
    // Port 0 lets the system pick a free port, so the address is known only from the JSON line the
    // child prints.
    Child serve({"serve", content.path(), "--port", "0", "--json"});
    auto info = testjson::Parse(serve.ReadLine());
    ASSERT_TRUE(info.is_object());
    std::string url = info["url"].get<std::string>();
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);

    EXPECT_EQ(Fetch(url + "/data/Configs/songdata_global.txt")->text(), "id\tsongName\n");
    // %2e%2e is an encoded `..`: once decoded the path climbs out of the content folder, and it
    // has to answer 404.
    EXPECT_EQ(Fetch(url + "/data/%2e%2e/%2e%2e/etc/passwd")->responseCode(), 404);
    EXPECT_FALSE(Fetch(url + "/_control/fault?path=/data/&status=503")->isHttpError());
    EXPECT_EQ(Fetch(url + "/data/Configs/songdata_global.txt")->responseCode(), 503);
    auto seen = testjson::Parse(Fetch(url + "/_control/requests")->text());
    // Five requests were sent by now; 3 is the number under /data/, without the two to /_control/.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(serve.Interrupt(), 0);
}

TEST_F(ServeCommandTest, StartupFaultFlagsApply) {
    Serve("/songs/a.mp3", std::string(10000, 'a'));
    Child serve({"serve", content.path(), "--port", "0", "--json", "--truncate-after", "100"});
    std::string url = testjson::Parse(serve.ReadLine())["url"].get<std::string>();
    // The file has 10000 bytes and the server stops after 100, which the client must report as a
    // network error and not as a short success.
    EXPECT_TRUE(Fetch(url + "/songs/a.mp3")->isNetworkError());
    EXPECT_EQ(serve.Interrupt(), 0);
}

TEST_F(ServeCommandTest, MissingFolderIsAClearError) {
    // The child has to end by itself here, hence Wait and not Interrupt.
    Child serve({"serve", content / "nowhere", "--port", "0"});
    EXPECT_NE(serve.Wait(), 0);
}

TEST_F(ServeCommandTest, GraphStandInLogsAUserInOnApprovalAndServesTheirData) {
    Child serve(
        {"serve", "--graph", TILES_SOURCE_DIR "/tests/data/graph-users.json", "--port", "0", "--json"});
    auto info = testjson::Parse(serve.ReadLine());
    ASSERT_TRUE(info.is_object());
    const std::string url = info["url"].get<std::string>();
    // Parses the body whatever the status, so that refusals can be checked through their `error`
    // object.
    auto post = [&](const std::string& path, std::map<std::string, std::string> form) {
        auto r = platform::HttpRequest::Post(url + path, std::move(form));
        r->Send();
        EXPECT_TRUE(RunUntil([&] { return r->isDone(); }));
        return testjson::Parse(r->text());
    };
    const std::string app = "tiles-dev|tiles-dev-client";
    EXPECT_EQ(post("/device/login", {{"access_token", "wrong|app"}})["error"]["code"], 190);
    auto code = post("/device/login", {{"access_token", app}, {"scope", "public_profile,email"}});
    ASSERT_TRUE(code.contains("user_code")) << code.dump();
    EXPECT_EQ(code["verification_uri"], url + "/device");
    auto pending =
        post("/device/login_status", {{"access_token", app}, {"code", code["code"].get<std::string>()}});
    EXPECT_EQ(pending["error"]["error_subcode"], 1349174);
    EXPECT_EQ(
        Fetch(url + "/_control/approve?user_code=" + code["user_code"].get<std::string>() + "&user=1001")
            ->responseCode(),
        200);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));  // the interval asked for
    auto token =
        post("/device/login_status", {{"access_token", app}, {"code", code["code"].get<std::string>()}});
    ASSERT_TRUE(token.contains("access_token")) << token.dump();

    // Built by hand because Fetch has no way to set a header.
    auto me = platform::HttpRequest::Get(url + "/me/friends?fields=id,name");
    me->SetHeader("Authorization", "Bearer " + token["access_token"].get<std::string>());
    me->Send();
    ASSERT_TRUE(RunUntil([&] { return me->isDone(); }));
    auto friends = testjson::Parse(me->text());
    ASSERT_EQ(friends["data"].size(), 2u);
    EXPECT_EQ(friends["data"][0]["name"], "Ben Sample");
    EXPECT_EQ(Fetch(url + "/me")->responseCode(), 400);  // no token
    auto picture = Fetch(url + "/1002/picture?type=small");
    // A PNG file has the letters PNG from its second byte on, so the first is skipped.
    EXPECT_EQ(picture->text().substr(1, 3), "PNG");
    EXPECT_EQ(Fetch(url + "//picture?type=small")->responseCode(), 404);  // no account linked
    EXPECT_EQ(serve.Interrupt(), 0);
}
