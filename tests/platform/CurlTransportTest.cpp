/*
 * Drives HttpRequest through the curl transport against a content server running inside the test.
 * Each request is sent and then advanced by engine frames until it is done, after which its
 * status, error text and bytes are checked. Faults added to the server produce slow, cut, silent
 * or oversized answers. The tests keep apart HTTP errors, where a server answered with an error
 * status, and network errors, where the transfer itself failed or was refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/ContentServer.h"
#include "support/NetHarness.h"

using namespace platform;

namespace {

struct CurlTransportTest : testing::Test, NetHarness {
    // Sends a GET and runs frames until it is done. The check inside is EXPECT because ASSERT
    // cannot be used in a function that returns a value, so a request that never finishes is still
    // handed back to the caller.
    std::shared_ptr<HttpRequest> Fetch(const std::string& url, float timeout = 10) {
        auto r = HttpRequest::Get(url);
        r->SetTimeout(timeout);
        r->Send();
        EXPECT_TRUE(RunUntil([&] { return r->isDone(); }));
        return r;
    }
};

// Forced offline is process-wide: put it back whatever the test does.
struct OfflineScope {
    OfflineScope() { Http::SetForcedOffline(true); }
    ~OfflineScope() { Http::SetForcedOffline(false); }
};

}  // namespace

TEST_F(CurlTransportTest, GetsTheBodyOfAServedFile) {
    auto r = Fetch(Serve("/data/Configs/localization.txt", "KEY\tEnglish\nhello\tHello\n"));
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), "KEY\tEnglish\nhello\tHello\n");
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(transport.activeCount(), 0u);
}

TEST_F(CurlTransportTest, ErrorStatusesAndUnreachableServersAreToldApart) {
    auto missing = Fetch(server.Url("/data/none.txt"));
    EXPECT_TRUE(missing->isHttpError());
    EXPECT_FALSE(missing->isNetworkError());
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->error(), "HTTP/1.1 404");

    // The fault names the folder, yet it also hits the file below it: a.txt is served but answers
    // 500.
    server.AddFault({.path = "/data/", .status = 500});
    auto failing = Fetch(Serve("/data/a.txt", "a"));
    EXPECT_TRUE(failing->isHttpError());
    EXPECT_EQ(failing->responseCode(), 500);

    // The URL is taken while the server runs and used after it has stopped. Nobody answers then,
    // so there is no status and the failure counts as a network error.
    std::string closed = server.Url("/data/a.txt");
    server.Stop();
    auto refused = Fetch(closed);
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_FALSE(refused->isHttpError());
    EXPECT_FALSE(refused->error().empty());
}

TEST_F(CurlTransportTest, PostsFormFieldsUrlEncoded) {
    ContentServer::Request seen;
    server.Handle("POST", "/addme", [&](const ContentServer::Request& req) {
        // Copied out so the request can be checked after the handler has returned.
        seen = req;
        return ContentServer::Response{200, "added", "text/plain"};
    });
    auto r = HttpRequest::Post(server.Url("/addme"), {{"name", "Ann & Bob"}, {"score", "12"}});
    r->Send();
    ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
    EXPECT_EQ(r->text(), "added");
    EXPECT_EQ(seen.method, "POST");
    // The "&" inside the name has to become %26, otherwise it would read as the separator before
    // score. The server's parsed params show the text decoded again.
    EXPECT_EQ(seen.body, "name=Ann%20%26%20Bob&score=12");
    EXPECT_EQ(seen.params.find("name")->second, "Ann & Bob");
}

TEST_F(CurlTransportTest, ReadsLocalFilesThroughFileUrls) {
    ASSERT_TRUE(File::WriteAtomic(data / "song.mid", "MThd").ok());
    auto r = Fetch("file://" + data.path() + "/song.mid");
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_EQ(r->bytes(), "MThd");
    auto missing = Fetch("file://" + data.path() + "/none.mid");
    EXPECT_TRUE(missing->isNetworkError());
    // Neither the found nor the missing file may touch the server.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(CurlTransportTest, RefusesSchemesOtherThanWebAndFile) {
    auto r = Fetch("ftp://127.0.0.1:1/x");
    EXPECT_TRUE(r->isNetworkError());
}

TEST_F(CurlTransportTest, ForcedOfflineRefusesTheNetworkButNotLocalFiles) {
    std::string url = Serve("/data/a.txt", "a");
    ASSERT_TRUE(File::WriteAtomic(data / "a.txt", "local").ok());
    OfflineScope offline;
    EXPECT_FALSE(Http::IsInternetReachable());
    auto r = HttpRequest::Get(url);
    // Sent without Fetch, which would run frames and hide whether the refusal came from Send
    // itself.
    r->Send();
    EXPECT_TRUE(r->isDone());  // refused at once
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_EQ(Fetch("file://" + data.path() + "/a.txt")->bytes(), "local");
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(CurlTransportTest, ReportsProgressWhileTheBodyArrives) {
    std::string body(20000, 'm');
    std::string url = Serve("/songs/long.mp3", body);
    // 20000 bytes in pieces of 2000 make ten pieces, 15 ms apart. That spreads the body over
    // enough frames for at least three samples strictly between 0 and 1.
    server.AddFault({.chunkBytes = 2000, .chunkDelayMs = 15});
    auto r = HttpRequest::Get(url);
    r->Send();
    std::vector<float> seen;
    ASSERT_TRUE(RunUntil([&] {
        // Samples before testing for the end, so each poll adds one value and the list can be
        // checked for never going backwards.
        seen.push_back(r->downloadProgress());
        return r->isDone();
    }));
    EXPECT_EQ(r->bytes(), body);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    auto between = std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; });
    EXPECT_GE(between, 3) << "progress should move in steps while pieces arrive";
    EXPECT_EQ(r->downloadProgress(), 1.0f);
}

TEST_F(CurlTransportTest, BodyCutShortIsANetworkError) {
    std::string url = Serve("/songs/cut.mp3", std::string(50000, 'x'));
    // The body ends after 20000 of its 50000 bytes. Having received some data must not make the
    // request look successful.
    server.AddFault({.truncateAfter = 20000});
    auto r = Fetch(url);
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_LT(r->downloadedBytes(), 50000u);
}

TEST_F(CurlTransportTest, SilentServerIsAbandonedAtTheTimeOutWithoutStallingFrames) {
    std::string url = Serve("/data/slow.txt", "late");
    server.AddFault({.hang = true});
    auto r = HttpRequest::Get(url);
    r->SetTimeout(1.0f);
    auto start = std::chrono::steady_clock::now();
    r->Send();
    double worstFrame = 0;
    int frames = 0;
    // The frames are run by hand instead of through RunUntil so that each can be timed. The
    // ten-second bound ends the loop if the time-out never fires.
    while (!r->isDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        auto t0 = std::chrono::steady_clock::now();
        engine.Frame();
        worstFrame = std::max(worstFrame,
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
    // The time-out is 1 s; the range allows for timer granularity below and a busy machine above.
    EXPECT_GE(elapsed, 0.9);
    EXPECT_LT(elapsed, 3.0);
    // With a 2 ms sleep per turn, one second has room for up to about 500 frames, so 100 leaves a
    // wide margin.
    EXPECT_GT(frames, 100);
    // A blocking transport would spend the whole second in one frame.
    EXPECT_LT(worstFrame, 0.2) << "worst frame " << worstFrame * 1000 << " ms over " << frames << " frames";
    RecordProperty("worst_frame_ms", std::to_string(worstFrame * 1000));
}

TEST_F(CurlTransportTest, BodyOverTheLimitEndsTheRequest) {
    std::string url = Serve("/songs/big.mp3", std::string(300000, 'x'));
    // The limit is tried with the body sent normally and then in pieces of 4096 bytes. In the
    // second pass 24 pieces make 98304 bytes and still fit, while the 25th would reach 102400 and
    // cross the limit.
    for (bool pieces : {false, true}) {
        if (pieces) server.AddFault({.chunkBytes = 4096});  // arriving in many small writes
        auto r = HttpRequest::Get(url);
        r->SetMaxBodyBytes(100000);
        r->Send();
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
        EXPECT_TRUE(r->isNetworkError()) << pieces;
        EXPECT_EQ(r->error(), "The answer is larger than the limit of 100000 bytes");
        EXPECT_LE(r->downloadedBytes(), 100000u);
    }
    server.ClearFaults();
    // The limit is inclusive: a body of exactly 300000 bytes passes a limit of 300000.
    auto exact = HttpRequest::Get(url);
    exact->SetMaxBodyBytes(300000);
    exact->Send();
    ASSERT_TRUE(RunUntil([&] { return exact->isDone(); }));
    EXPECT_FALSE(exact->isNetworkError()) << exact->error();
    EXPECT_EQ(exact->downloadedBytes(), 300000u);
    // A request that sets no limit of its own takes the one from Http::downloadLimits().
    EXPECT_EQ(HttpRequest::Get(url)->maxBodyBytes(), Http::downloadLimits().maxBodyBytes);
}

// No overall time-out: a slow but moving download goes on, one that stops sending fails.
TEST_F(CurlTransportTest, StalledTransferFailsAfterTheStallTime) {
    std::string url = Serve("/songs/slow.mid", std::string(2000, 'x'));
    // The 2000-byte body is sent in two pieces 2.5 s apart in the second case, longer than the 1 s
    // stall time. In the third it comes in five pieces 200 ms apart, so the whole takes about as
    // long as the stall time but no single gap comes near it.
    struct Case {
        ContentServer::Fault fault;
        bool fails;
    } cases[] = {
        {{.hang = true}, true},                              // never answers
        {{.chunkBytes = 1000, .chunkDelayMs = 2500}, true},  // answers, then stops
        {{.chunkBytes = 400, .chunkDelayMs = 200}, false},   // 1 s in all, never still for long
    };
    for (const Case& c : cases) {
        // Faults stay on the server until cleared, so the previous case must go before the next
        // one is added.
        server.ClearFaults();
        server.AddFault(c.fault);
        auto r = HttpRequest::Get(url);
        r->SetStallTimeout(1);
        const auto start = std::chrono::steady_clock::now();
        r->Send();
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }, 8));
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r->isNetworkError(), c.fails) << r->error();
        if (c.fails) {
            EXPECT_EQ(r->error(), "No data for 1 s: the transfer stalled");
            EXPECT_LT(elapsed, 3.5);
        } else {
            EXPECT_EQ(r->downloadedBytes(), 2000u);
        }
    }
    server.ClearFaults();
}

TEST_F(CurlTransportTest, AbortEndsARunningRequestAtOnce) {
    std::string url = Serve("/data/slow.txt", "late");
    server.AddFault({.hang = true});
    auto r = HttpRequest::Get(url);
    r->Send();
    // A few frames let the request get under way, and the check after them proves that Abort acts
    // on one still running.
    RunFrames(5);
    ASSERT_FALSE(r->isDone());
    r->Abort();
    // No frame runs between Abort and these checks: the request must be done and gone from the
    // transport by the time Abort returns.
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(transport.activeCount(), 0u);
}

// Uses its own server and engine instead of the fixture, because the server must be given a
// certificate before it starts. The certificate is self-signed, made on the spot, and nothing on
// the client side is told to accept it.
TEST(CurlTransportTls, RefusesAServerWhoseCertificateIsNotTrusted) {
    TempDir dir;
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                      (dir / "key.pem") + " -out " + (dir / "cert.pem") + " >/dev/null 2>&1";
    // A non-zero result means that the certificate could not be made, so the test is skipped, not
    // failed.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a certificate";
    ContentServer server(dir.path());
    server.UseTls(dir / "cert.pem", dir / "key.pem");
    ASSERT_TRUE(server.Start().ok());
    // The file really exists, so a failed request cannot be put down to a missing page.
    ASSERT_TRUE(File::WriteAtomic(dir / "a.txt", "secret").ok());

    Engine engine;
    CurlTransport::Install(engine);
    auto r = HttpRequest::Get(server.Url("/a.txt"));
    r->SetTimeout(10);
    r->Send();
    // At most 5000 turns with a 1 ms sleep each, so a request that hangs fails the check below
    // instead of blocking the run.
    for (int i = 0; i < 5000 && !r->isDone(); ++i) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();
    // The connection has to be refused before any of the body is handed over.
    EXPECT_EQ(r->bytes(), "");
}

// A key sent to one server must never reach another through a redirect; requests without one still
// follow redirects.
TEST_F(CurlTransportTest, RequestsWithCredentialsFollowNoRedirect) {
    TempDir otherRoot;
    ContentServer other(otherRoot.path());
    ASSERT_TRUE(other.Start().ok());
    // Filled by the handler of the second server, so anything in it means that the key travelled
    // there.
    std::vector<std::string> keysSeenElsewhere;
    other.Handle("POST", "/fetch", [&](const ContentServer::Request& r) {
        for (const auto& [name, value] : r.headers)
            if (name == "X-Goog-Api-Key") keysSeenElsewhere.push_back(value);
        return ContentServer::Response{.body = "{\"entries\":{}}"};
    });
    ASSERT_TRUE(File::WriteAtomic(otherRoot / "moved.txt", "moved here").ok());
    for (const char* path : {"/fetch", "/moved"}) {
        const std::string target = other.Url(std::string(path) == "/fetch" ? "/fetch" : "/moved.txt");
        // The target is captured by value because the handler runs long after this loop's string
        // has gone.
        server.Handle(std::string(path) == "/fetch" ? "POST" : "GET", path, [target](const auto&) {
            // Status 307 makes a client that follows it repeat the same method and body. A
            // followed POST would therefore land in the other server's POST handler, which records
            // the key.
            return ContentServer::Response{.status = 307, .body = "see there", .location = target};
        });
    }

    auto keyed = HttpRequest::PostBody(server.Url("/fetch"), "{}", "application/json");
    keyed->SetHeader("X-Goog-Api-Key", "k123");
    keyed->SetTimeout(10);
    keyed->Send();
    ASSERT_TRUE(RunUntil([&] { return keyed->isDone(); }));
    EXPECT_TRUE(keyed->isNetworkError());
    EXPECT_EQ(keyed->responseCode(), 307);
    EXPECT_NE(keyed->error().find("not followed"), std::string::npos) << keyed->error();
    // Stricter than the key staying away: the second server must not be contacted at all.
    EXPECT_EQ(other.RequestCount(), 0u);
    EXPECT_TRUE(keysSeenElsewhere.empty());

    // The counterpart without a key: the same kind of redirect is followed, which shows that the
    // refusal above comes from the header and not from the redirect.
    auto plain = Fetch(server.Url("/moved"));
    EXPECT_FALSE(plain->isNetworkError()) << plain->error();
    EXPECT_EQ(plain->text(), "moved here");
}
