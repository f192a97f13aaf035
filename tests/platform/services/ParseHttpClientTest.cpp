// Parse's REST envelopes, and the cloud client that runs on the engine's web requests (the browser's):
// what goes out, completions on a later frame, failures with reasons, the time-out, the queue.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/ParseHttpClient.h"
#include "platform/services/ParseRest.h"
#include "support/FakeHttp.h"
#include "support/JsonText.h"

using platform::CloudAnswer;
using platform::CloudSettings;
using platform::Json;
using platform::ParseHttpClient;
using platform::ParseRest;

namespace {

// A call succeeds only when the body is a JSON object with a "result", whatever type that has.
// Otherwise the server's own "error" text is preferred, with "HTTP 502" style wording when an
// error status brings no readable body, and a missing "code" reads as 0.
TEST(ParseRest, ReadsTheBackendsEnvelopes) {
    struct Case {
        long status;
        std::string body;
        bool ok;
        int code;
        const char* message;
    };
    // The last row is balanced but nested 100000 deep. A parser that recurses without a limit
    // could run out of stack on it, so it has to end as an ordinary error.
    const Case cases[] = {
        {200, R"({"result":{"is_new":true}})", true, 0, ""},
        {200, R"({"result":"text"})", true, 0, ""},
        {200, R"({"other":1})", false, 0, "answer has no result"},
        {200, "<html>", false, 0, "answer is not a JSON object"},
        {400, R"({"code":141,"error":"Login: bad input"})", false, 141, "Login: bad input"},
        {403, R"({"error":"unauthorized"})", false, 0, "unauthorized"},
        {500, R"({"code":1,"error":"Internal server error."})", false, 1, "Internal server error."},
        {502, "Bad Gateway", false, 0, "HTTP 502"},
        {200, std::string(100000, '[') + std::string(100000, ']'), false, 0, "answer is not a JSON object"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, or a failure in the deeply nested row would print 200000 brackets.
        SCOPED_TRACE(c.body.substr(0, 40));
        CloudAnswer a = ParseRest::ReadAnswer(c.status, c.body);
        EXPECT_EQ(a.ok(), c.ok);
        // Successful rows stop here, so their code and message columns are not compared.
        if (c.ok) continue;
        EXPECT_EQ(a.error.code, c.code);
        EXPECT_EQ(a.error.httpStatus, c.status);
        EXPECT_EQ(a.error.message, c.message);
    }
}

// FakeHttp looks answers up by full address, so tests add the function's name to this to script a
// reply.
constexpr const char* kFunctions = "http://cloud.test/parse/functions/";

// Members are destroyed in reverse order, so the client goes before the answers, clock and engine
// it uses. Time passes only when a test changes now, which makes the time-outs exact.
struct BrowserCloud : testing::Test {
    platform::Engine engine;
    FakeHttp http{engine};
    double now = 10;
    std::vector<std::optional<CloudAnswer>> answers;  // outlives the client, which ends calls left
    // At most two calls in flight; further ones wait.
    ParseHttpClient client{2};

    void SetUp() override {
        client.clock = [this] { return now; };
        engine.AddSystem(&client);
        // The last value is the time-out in seconds: 0.3 gives the "300 ms" of the time-out
        // message.
        client.Initialize({"http://cloud.test/parse/", "app", "key", 0.3f});
    }
    // The client is destroyed before the engine, so it must leave the engine's systems first or
    // the engine would keep a dangling pointer.
    void TearDown() override { engine.RemoveSystem(&client); }
    // Starts a call; its answer lands in answers[index].
    size_t Call(const std::string& name, Json params = Json::object()) {
        // The slot exists before the call starts because a refused name completes inside
        // CallFunction. The callback keeps the index rather than a reference, since a later
        // emplace_back may move the elements.
        answers.emplace_back();
        const size_t i = answers.size() - 1;
        client.CallFunction(name, std::move(params), [this, i](CloudAnswer a) { answers[i] = std::move(a); });
        return i;
    }
    static FakeHttp::Answer Reply(long status, std::string body) {
        FakeHttp::Answer a;
        a.status = status;
        a.body = std::move(body);
        return a;
    }
};

TEST_F(BrowserCloud, PostsTheParametersWithTheKeysAndCompletesOnALaterFrame) {
    http.answers[std::string(kFunctions) + "GetGlobalRanking"] = Reply(200, R"({"result":{"index_me":3}})");
    const size_t i = Call("GetGlobalRanking", {{"limit", 100}, {"total_ranking", 5000}});
    ASSERT_EQ(http.started.size(), 1u);  // out at once, not a frame later
    EXPECT_FALSE(answers[i]);
    const auto& sent = *http.started[0];
    EXPECT_EQ(sent.method(), platform::HttpRequest::Method::Post);
    // Compared as parsed JSON, so key order and spacing in the body do not matter.
    EXPECT_EQ(testjson::Parse(sent.requestBody()), (Json{{"limit", 100}, {"total_ranking", 5000}}));
    EXPECT_EQ(sent.headers().at("Content-Type"), "application/json");
    EXPECT_EQ(sent.headers().at("X-Parse-Application-Id"), "app");
    EXPECT_EQ(sent.headers().at("X-Parse-Client-Key"), "key");
    EXPECT_TRUE(sent.carriesCredentials());  // so no transport follows a redirect with the key

    // Even with a reply ready, the callback waits for a frame, so callers can finish their own
    // set-up after starting a call.
    engine.Frame();
    ASSERT_TRUE(answers[i]);
    ASSERT_TRUE(answers[i]->ok()) << answers[i]->error.message;
    EXPECT_EQ(*answers[i]->result, (Json{{"index_me", 3}}));
}

TEST_F(BrowserCloud, ACallThatFailsSaysWhy) {
    http.answers[std::string(kFunctions) + "Login"] =
        Reply(400, R"({"code":141,"error":"Login: bad input"})");
    http.answers[std::string(kFunctions) + "GetTimeServer"] =
        FakeHttp::Answer::NetworkError("network error: ");
    const size_t refused = Call("Login");
    const size_t down = Call("GetTimeServer");
    // The slash and dots would lead the address out of functions/, so the name is refused before a
    // request is made. That leaves two requests started for three calls.
    const size_t badName = Call("../classes/Player");
    ASSERT_TRUE(answers[badName]);  // refused on the spot, nothing sent
    EXPECT_EQ(answers[badName]->error.message, "not a cloud function name: ../classes/Player");
    EXPECT_EQ(http.started.size(), 2u);
    engine.Frame();
    ASSERT_TRUE(answers[refused] && answers[down]);
    EXPECT_EQ(answers[refused]->error.code, 141);
    EXPECT_EQ(answers[refused]->error.httpStatus, 400);
    EXPECT_EQ(answers[refused]->error.message, "Login: bad input");
    // Status 0 marks a call that got no HTTP answer at all, unlike the 400 above.
    EXPECT_EQ(answers[down]->error.httpStatus, 0);
    EXPECT_EQ(answers[down]->error.message, "network error: ");

    struct Case {
        const char* address;
        const char* message;
    };
    const Case cases[] = {
        {"", "no cloud server address set"},
        {"file:///data/USERDATA_PROFILE", "the cloud server address is not an http or https address"},
    };
    // The same client is initialized again with a bad address. Initialize itself reports nothing
    // here; each call made afterwards fails with the reason, and the count of started requests
    // stays at 2.
    for (const Case& c : cases) {
        client.Initialize({c.address, "app", "key", 5});
        const size_t i = Call("Login");
        engine.Frame();
        ASSERT_TRUE(answers[i]) << c.address;
        EXPECT_EQ(answers[i]->error.message, c.message);
    }
    EXPECT_EQ(http.started.size(), 2u);

    ParseHttpClient uninitialized;
    std::optional<CloudAnswer> a;
    uninitialized.CallFunction("Login", Json::object(), [&](CloudAnswer x) { a = std::move(x); });
    // This client was not added to the engine, so the test makes the per-frame call itself.
    uninitialized.EarlyUpdate();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->error.message, "cloud client not initialized");
}

TEST_F(BrowserCloud, ABackendThatNeverAnswersEndsAtTheTimeOut) {
    http.answers[std::string(kFunctions) + "Login"] = FakeHttp::Answer::Never();
    const size_t i = Call("Login");
    // The call went out at 10 with 0.3 s to live: at 10.29 it is still open, at 10.31 it has
    // ended.
    now += 0.29;
    engine.Frame();
    EXPECT_FALSE(answers[i]);
    now += 0.02;
    engine.Frame();
    ASSERT_TRUE(answers[i]);
    EXPECT_EQ(answers[i]->error.message, "no answer within 300 ms");
    EXPECT_TRUE(http.started[0]->isDone());  // the request was stopped, not left running
    // A timed-out call must give its place back, or waiting calls would be stuck behind it.
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(BrowserCloud, BeyondTheLimitCallsWaitTheirTurnInOrder) {
    http.answers[std::string(kFunctions) + "Slow"] = FakeHttp::Answer::Never();
    // Calls 0 and 1 go out at once; 2, 3 and 4 wait.
    for (int n = 0; n < 5; ++n) Call("Slow", {{"n", n}});
    EXPECT_EQ(client.inFlight(), 2u);
    EXPECT_EQ(client.waiting(), 3u);
    // The first two time out; the next two go out in the order they were asked for.
    now += 1;
    // One frame both ends the two old calls and fills their places, so four requests have started
    // and call 4 still waits.
    engine.Frame();
    EXPECT_TRUE(answers[0] && answers[1] && !answers[2]);
    ASSERT_EQ(http.started.size(), 4u);
    EXPECT_EQ(testjson::Parse(http.started[2]->requestBody()), (Json{{"n", 2}}));
    EXPECT_EQ(testjson::Parse(http.started[3]->requestBody()), (Json{{"n", 3}}));
    // Each waited call has its whole time-out from the moment it went out.
    now += 0.29;
    engine.Frame();
    EXPECT_FALSE(answers[2]);
}

TEST_F(BrowserCloud, StoppingEndsCallsInFlightAndWaiting) {
    http.answers[std::string(kFunctions) + "Slow"] = FakeHttp::Answer::Never();
    // Sized before the loop and not grown afterwards, so the callbacks may hold references to its
    // elements. It also outlives the client, whose destructor runs the callbacks.
    std::vector<std::optional<CloudAnswer>> ended(3);
    {
        // With a limit of 1, the first call is in flight and two wait. The 60 s time-out cannot
        // end them, as the clock plays no part here; the end of this scope does.
        ParseHttpClient closing(1);
        closing.Initialize({"http://cloud.test/parse", "app", "key", 60});
        platform::CloudFunctions::SetCurrent(&closing);
        for (auto& e : ended)
            closing.CallFunction("Slow", Json::object(), [&e](CloudAnswer a) { e = std::move(a); });
    }
    // The destructor also withdraws the client as the current one, so no caller can reach it
    // afterwards.
    EXPECT_EQ(platform::CloudFunctions::Current(), nullptr);
    for (const auto& e : ended) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->error.message, "cloud client stopped");
    }
    EXPECT_TRUE(http.started[0]->isDone());
}

}  // namespace
