// The device login of the Graph client against scripted answers of the login service, on a clock the
// test moves: the code, polls at the server's interval, slowing down, expiry, refusal, cancelling.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/social/GraphClient.h"
#include "platform/social/QrCode.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/TempDir.h"

using platform::GraphClient;
using platform::HttpRequest;

namespace {

// Serves both as the client's base address and as the prefix that ScriptedHttp cuts off to get the
// path.
constexpr const char* kHost = "http://graph.test";
// These numbers set the timing in the tests: polls two seconds apart, and the code good for 30
// seconds.
const char* kCode = R"({"code":"dev-1","user_code":"ABCD2345","verification_uri":"http://graph.test/device",
                        "expires_in":30,"interval":2})";
// This answer and the next two share code 31 and differ only in subcode and text, so the code
// alone cannot tell the client whether to go on, slow down or give up.
const char* kPending = R"({"error":{"message":"pending","code":31,"error_subcode":1349174}})";
const char* kSlowDown = R"({"error":{"message":"slow down","code":31,"error_subcode":1349172}})";
const char* kExpired = R"({"error":{"message":"expired","code":31,"error_subcode":1349152}})";
const char* kDenied = R"({"error":{"message":"The user denied the login","code":200}})";
const char* kToken = R"({"access_token":"SECRET-TOKEN-1","expires_in":3600})";

// Answers each path from its queue, at once; the last answer of a queue repeats.
struct ScriptedHttp : platform::HttpTransport {
    // Keyed by everything after the host, query included.
    std::map<std::string, std::deque<std::pair<long, std::string>>> answers;
    std::vector<std::pair<std::string, double>> polls;  // path and the clock at sending
    double* clock = nullptr;
    // Installs itself for the whole process and withdraws in the destructor, so two of these must
    // not live at once.
    ScriptedHttp() { platform::Http::SetTransport(this); }
    ~ScriptedHttp() override { platform::Http::SetTransport(nullptr); }
    void Start(const std::shared_ptr<HttpRequest>& r) override {
        // Every address must begin with kHost, since the cut is by length alone.
        const std::string path = r->url().substr(std::string(kHost).size());
        polls.push_back({path, clock ? *clock : 0});
        // An unscripted path gets an empty queue here, which counts as a server that stays silent.
        auto& q = answers[path];
        if (q.empty()) return;  // never answers
        // Copied out of the queue, because pop_front would destroy the element while its body is
        // still needed.
        auto [status, body] = q.front();
        if (q.size() > 1) q.pop_front();
        r->TransportAppend(body.data(), body.size());
        r->TransportFinish(status, "");
    }
    void Abort(HttpRequest&) override {}
    void Poll() override {}
    int Count(const std::string& path) const {
        int n = 0;
        for (const auto& p : polls) n += p.first == path;
        return n;
    }
};

// The transport is declared before the client, so it is in place when the client is built and
// still there when the client is destroyed. Both read the same now, which lets the recorded poll
// times be compared with the intervals.
struct DeviceLogin : testing::Test {
    TempDataDir dir;
    platform::Engine engine;
    ScriptedHttp http;
    double now = 100;
    GraphClient client{platform::GraphSettings{kHost, "app", "client", 5}};
    std::optional<platform::SocialLoginResult> result;

    void SetUp() override {
        http.clock = &now;
        client.clock = [this] { return now; };
        client.wallClock = [] { return 1.0e9; };
        engine.AddSystem(&client);
        client.Init(nullptr, nullptr);
        // Initialization is complete after one frame, not necessarily when Init returns.
        engine.Frame();
        ASSERT_TRUE(client.IsInitialized());
    }
    // Taken out while the client still exists; the engine outlives it and would otherwise hold a
    // dangling pointer.
    void TearDown() override { engine.RemoveSystem(&client); }
    // Replaces the scripts of both paths, so one test can run several logins in a row.
    void Start(std::deque<std::pair<long, std::string>> statusAnswers) {
        http.answers["/device/login"] = {{200, kCode}};
        http.answers["/device/login_status"] = std::move(statusAnswers);
        client.LogInWithReadPermissions({"public_profile", "email"},
                                        [this](const platform::SocialLoginResult& r) { result = r; });
    }
    // Moves the clock in steps of a quarter second, a frame each, until the login ends.
    void RunFor(double seconds) {
        // Stops as soon as a result is there, and does nothing if an old one is still set. Tests
        // that go on after a login has ended must therefore reset result first. RunFor(20) is at
        // most 80 frames.
        for (double t = 0; t < seconds && !result; t += 0.25) {
            now += 0.25;
            engine.Frame();
        }
    }
};

TEST_F(DeviceLogin, ShowsTheCodeThenPollsAtTheIntervalUntilTheTokenComes) {
    Start({{400, kPending}, {400, kPending}, {200, kToken}});
    engine.Frame();
    const platform::DeviceLoginPrompt* prompt = client.PendingPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->userCode, "ABCD2345");
    EXPECT_EQ(prompt->verificationUri, "http://graph.test/device");
    // The verification address with the user code added, so that opening it saves typing the code.
    EXPECT_EQ(prompt->completeUri, "http://graph.test/device?user_code=ABCD2345");
    RunFor(20);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->error.empty()) << result->error;
    // Two pending answers and the token make three polls; none follows once the login has ended.
    EXPECT_EQ(http.Count("/device/login_status"), 3);
    // Polls two seconds apart, as asked.
    std::vector<double> at;
    for (const auto& p : http.polls)
        if (p.first == "/device/login_status") at.push_back(p.second);
    // The clock moves in steps of 0.25, so a poll may come up to one step late; 0.26 allows for
    // that step.
    EXPECT_NEAR(at[1] - at[0], 2.0, 0.26);
    EXPECT_TRUE(client.IsLoggedIn());
    EXPECT_EQ(client.AccessToken(), "SECRET-TOKEN-1");
    // The token is stored as well as held in memory, which is why LogOut has to clear both places.
    EXPECT_EQ(platform::PlayerPrefs::GetString(GraphClient::TOKEN_KEY), "SECRET-TOKEN-1");
    EXPECT_EQ(client.PendingPrompt(), nullptr);
}

TEST_F(DeviceLogin, SlowDownWaitsFiveSecondsLonger) {
    Start({{400, kSlowDown}, {200, kToken}});
    RunFor(30);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->error.empty());
    std::vector<double> at;
    for (const auto& p : http.polls)
        if (p.first == "/device/login_status") at.push_back(p.second);
    ASSERT_EQ(at.size(), 2u);
    // The interval of 2 grows by 5 after the slow-down answer, so the second poll comes 7 seconds
    // after the first.
    EXPECT_NEAR(at[1] - at[0], 7.0, 0.26);
}

TEST_F(DeviceLogin, EndsWithoutATokenOnExpiryOrRefusal) {
    struct Case {
        const char* name;
        std::deque<std::pair<long, std::string>> answers;
        const char* error;
    };
    // In "never approved" the single pending answer repeats, so the client itself must notice that
    // 30 seconds have passed. In "not JSON" the unreadable body ends the login with the status as
    // the reason.
    const Case cases[] = {
        {"expired", {{400, kPending}, {400, kExpired}}, "expired"},
        {"denied", {{400, kDenied}}, "denied"},
        {"never approved", {{400, kPending}}, "expired"},  // the code's own 30 s run out
        {"not JSON", {{502, "<html>bad gateway</html>"}}, "HTTP 502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before each run, or RunFor would stop at once on the previous case's result. The
        // client stays the same, so each case also shows that a new login can follow a failed one.
        result.reset();
        Start(c.answers);
        RunFor(60);
        ASSERT_TRUE(result);
        EXPECT_NE(result->error.find(c.error), std::string::npos) << result->error;
        EXPECT_FALSE(result->cancelled);
        EXPECT_FALSE(client.IsLoggedIn());
        EXPECT_EQ(client.PendingPrompt(), nullptr);
    }
}

TEST_F(DeviceLogin, CancelEndsTheWaitAndStopsPolling) {
    Start({{400, kPending}});
    RunFor(5);
    ASSERT_NE(client.PendingPrompt(), nullptr);
    // The result arrives during the call, with cancelled set to tell it from a failure.
    client.CancelLogin();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    const int polls = http.Count("/device/login_status");
    // Cleared so that RunFor really covers the 10 seconds, several intervals long, and so that a
    // second result for the same login would show up.
    result.reset();
    RunFor(10);
    EXPECT_EQ(http.Count("/device/login_status"), polls);
    EXPECT_FALSE(result);
}

TEST_F(DeviceLogin, LogOutForgetsTheToken) {
    Start({{200, kToken}});
    RunFor(5);
    ASSERT_TRUE(client.IsLoggedIn());
    client.LogOut();
    EXPECT_FALSE(client.IsLoggedIn());
    // The getter returns an empty string once logged out, so it can be called without asking
    // IsLoggedIn first.
    EXPECT_EQ(client.AccessToken(), "");
    EXPECT_FALSE(platform::PlayerPrefs::HasKey(GraphClient::TOKEN_KEY));
}

TEST_F(DeviceLogin, TheTokenNeverReachesTheLogOrAnAddress) {
    // Starts before the login, so it covers the arrival of the token as well as its later use.
    platform::LogCapture log;
    Start({{200, kToken}});
    RunFor(5);
    ASSERT_TRUE(client.IsLoggedIn());
    // The script matches the whole path with its query. A token added to the address would miss
    // this entry, and the read would get no answer.
    http.answers["/me?fields=id,name"] = {
        {400, R"({"error":{"message":"Invalid OAuth access token.","code":190}})"}};
    std::optional<platform::GraphResult> read;
    client.GraphGet("/me?fields=id,name", [&](const platform::GraphResult& r) { read = r; });
    engine.Frame();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->error, "Invalid OAuth access token.");
    EXPECT_FALSE(log.Contains("SECRET-TOKEN-1"));
    for (const auto& p : http.polls) EXPECT_EQ(p.first.find("SECRET"), std::string::npos) << p.first;
    // A token the network refuses is dropped: logged out, free to log in again.
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_FALSE(platform::PlayerPrefs::HasKey(GraphClient::TOKEN_KEY));
}

TEST(QrCode, ReedSolomonMatchesTheStandardsWorkedExample) {
    // Version 1-M "HELLO WORLD": its data codewords and their ten check bytes.
    const std::vector<uint8_t> data = {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17};
    // The second argument is the number of check bytes wanted. Fixed values test the arithmetic
    // apart from the layout of the symbol.
    EXPECT_EQ(platform::QrCode::ErrorCorrection(data, 10),
              (std::vector<uint8_t>{196, 35, 39, 119, 235, 215, 231, 226, 93, 23}));
}

TEST(QrCode, PicksTheSmallestVersionAndRefusesTooLongTexts) {
    auto small = platform::QrCode::EncodeText("http://127.0.0.1:8080/device?user_code=ABCD2345");
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small->version(), 4);  // 48 bytes: past 3-M's 42, within 4-M's 62
    // A side has 17 + 4 × version modules, so version 4 gives 33.
    EXPECT_EQ(small->size(), 33);
    // Finder pattern corners and the always-dark module.
    EXPECT_TRUE(small->Module(0, 0));
    EXPECT_TRUE(small->Module(32, 0));
    // Module (7, 7) lies in the light border that separates the finder pattern from the rest.
    EXPECT_FALSE(small->Module(7, 7));
    EXPECT_TRUE(small->Module(8, 33 - 8));
    // Too long a text comes back as an error result, not as a cut-off code.
    EXPECT_FALSE(platform::QrCode::EncodeText(std::string(300, 'x')).ok());
}

}  // namespace
