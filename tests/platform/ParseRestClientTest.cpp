/*
 * Runs ParseRestClient against a local ContentServer and checks what each call hands to its
 * callback. StandIn registers one function path and keeps the last body it received, and
 * CallAndWait turns the callback into a blocking call. The tests cover a good answer, refusal
 * before sending, a timeout, destruction with calls still open, and a certificate that is not
 * trusted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "platform/net/desktop/ContentServer.h"
#include "platform/services/desktop/ParseRestClient.h"
#include "support/JsonText.h"
#include "support/TempDir.h"

using platform::CloudAnswer;
using platform::CloudSettings;
using platform::ContentServer;
using platform::Json;
using platform::ParseRestClient;

namespace {

// A stand-in backend answering one function path.
struct StandIn {
    // Declared before the server because the server is constructed from its path; members are
    // initialized in this order.
    TempDir root;
    ContentServer server{root.path()};
    Json lastBody;
    StandIn(int status, std::string body) {
        // The handler keeps a pointer to this object, so a StandIn has to stay where it was built.
        // Status and body are copied into it because the constructor's arguments are gone by the
        // time a request comes.
        server.Handle("POST", "/parse/functions/Echo", [this, status, body](const ContentServer::Request& r) {
            lastBody = testjson::Parse(r.body);
            return ContentServer::Response{status, body, "application/json"};
        });
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed start
        // is recorded and the test goes on.
        EXPECT_TRUE(server.Start().ok());
    }
    // The base address ends in a slash, yet requests must still arrive at /parse/functions/Echo
    // without a doubled one.
    CloudSettings Settings(float timeout = 5) const { return {server.Url("/parse/"), "app", "key", timeout}; }
};

// Waits without a limit, so a client that drops a callback hangs the test. Refused calls have to
// report back as well.
CloudAnswer CallAndWait(ParseRestClient& client, const std::string& name, Json params = Json::object()) {
    std::promise<CloudAnswer> done;
    auto answer = done.get_future();
    client.CallFunction(name, std::move(params), [&](CloudAnswer a) { done.set_value(std::move(a)); });
    return answer.get();
}

TEST(ParseRestClient, PostsTheParametersAndReturnsTheResult) {
    StandIn backend(200, R"({"result":{"index_me":3}})");
    ParseRestClient client;
    client.Initialize(backend.Settings());
    // The profile value is text that happens to contain JSON. It must arrive as a string and not
    // as a nested object, and the answer must come back without its outer "result" wrapper.
    CloudAnswer a = CallAndWait(client, "Echo", {{"song_id", 7}, {"profile", "{\"a\":1}"}});
    ASSERT_TRUE(a.ok()) << a.error.message;
    EXPECT_EQ(*a.result, (Json{{"index_me", 3}}));
    EXPECT_EQ(backend.lastBody, (Json{{"song_id", 7}, {"profile", "{\"a\":1}"}}));
}

TEST(ParseRestClient, ACallThatCannotGoOutFailsWithAReason) {
    ParseRestClient uninitialized;
    EXPECT_EQ(CallAndWait(uninitialized, "Echo").error.message, "cloud client not initialized");

    ParseRestClient client;
    client.Initialize({"http://127.0.0.1:1/parse", "app", "key", 5});
    // Put into the address, this name would climb out of functions/ to another path, so it is
    // refused before anything is sent.
    EXPECT_EQ(CallAndWait(client, "../classes/Player").error.message,
              "not a cloud function name: ../classes/Player");
    CloudAnswer down = CallAndWait(client, "Echo");
    EXPECT_FALSE(down.ok());
    // Status 0 means no HTTP answer came: nothing is expected to listen on port 1.
    EXPECT_EQ(down.error.httpStatus, 0);
}

TEST(ParseRestClient, ABackendThatNeverAnswersEndsAtTheTimeOut) {
    StandIn backend(200, R"({"result":{}})");
    backend.server.AddFault({.path = "/parse/", .hang = true});
    ParseRestClient client;
    // The 0.3 seconds appear as 300 ms in the message. The limit of 3 seconds below leaves room
    // for a slow machine.
    client.Initialize(backend.Settings(0.3f));
    const auto start = std::chrono::steady_clock::now();
    CloudAnswer a = CallAndWait(client, "Echo");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.error.message, "no answer within 300 ms");
    EXPECT_LT(seconds, 3.0);
}

TEST(ParseRestClient, StoppingEndsCallsInFlightAndQueued) {
    StandIn backend(200, R"({"result":{}})");
    backend.server.AddFault({.path = "/parse/", .hang = true});
    std::vector<std::future<CloudAnswer>> answers;
    // Created at full size and outside the client's scope: the callbacks hold references to these
    // promises and run as late as the client's destruction.
    std::vector<std::promise<CloudAnswer>> promises(3);
    {
        ParseRestClient client(1);
        // The time limit of 60 seconds is far longer than the test, so the answers can only come
        // from stopping the client.
        client.Initialize(backend.Settings(60));
        for (auto& p : promises) {
            answers.push_back(p.get_future());
            client.CallFunction("Echo", Json::object(), [&p](CloudAnswer a) { p.set_value(std::move(a)); });
        }
        // Gives a call time to get under way before the client is destroyed at the end of this
        // block.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& f : answers) {
        // A wait of zero shows that the callbacks had already run when the destructor returned.
        ASSERT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(f.get().error.message, "cloud client stopped");
    }
}

TEST(ParseRestClient, RefusesABackendWhoseCertificateIsNotTrusted) {
    TempDir dir;
    // Makes a self-signed certificate, which no trusted authority vouches for. The -nodes option
    // leaves the key without a passphrase, so the server can load it unattended.
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                      (dir / "key.pem") + " -out " + (dir / "cert.pem") + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a certificate";
    ContentServer server(dir.path());
    server.UseTls(dir / "cert.pem", dir / "key.pem");
    bool reached = false;
    server.Handle("POST", "/parse/functions/Echo", [&](const ContentServer::Request&) {
        reached = true;
        return ContentServer::Response{200, R"({"result":{}})", "application/json"};
    });
    ASSERT_TRUE(server.Start().ok());
    ParseRestClient client;
    client.Initialize({server.Url("/parse"), "app", "key", 5});
    CloudAnswer a = CallAndWait(client, "Echo");
    EXPECT_FALSE(a.ok());
    EXPECT_NE(a.error.message.find("certificate"), std::string::npos) << a.error.message;
    // The error alone would not show when the client gave up; this shows that the request never
    // got to the handler.
    EXPECT_FALSE(reached);
}

}  // namespace
