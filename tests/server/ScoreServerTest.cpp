/*
 * Tests the score server over HTTP on the loopback address, with SQLite and PostgreSQL stores
 * behind it. The fixture opens a store, wraps it in a switch that makes its calls fail on demand,
 * and starts the server on the wrapper; scores are posted to /addme and read back from
 * /challengelist. Server, wrapper and store refer to one another in that order and must be taken
 * down in it. Other tests stop a real PostgreSQL, call the text and day checks directly, and kill
 * the server program during a burst of posts.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "ScoreServer.h"
#include "platform/serial/Json.h"
#include "support/JsonText.h"
#include "support/PgCluster.h"
#include "support/TempDir.h"

using namespace score;
using Json = platform::Json;

namespace {

// Pads the number with zeros to 40 lowercase hex digits, so Id(10) is 39 zeros and an "a". The
// buffer has room for them and the terminator.
std::string Id(int n) {
    char text[48];
    std::snprintf(text, sizeof text, "%040x", n);
    return text;
}

// The JSON text for the data form field. Values go in unchecked, so the bad-input test can build
// its entries here too.
std::string Info(const std::string& id, const std::string& name, int score, const std::string& sub = "hi") {
    return Json{{"id", id}, {"name", name}, {"sub", sub}, {"score", score}}.dump();
}

// A store whose every call can be made to fail, as when the database goes away.
struct Switchable : Store {
    // Held by reference: the wrapped store must outlive this object, and a new store needs a new
    // wrapper.
    Store& inner;
    // Atomic because the test's thread sets it while the server's threads read it.
    std::atomic<bool> down{false};
    explicit Switchable(Store& s) : inner(s) {}
    template <class T>
    Result<T> Down() {
        // An empty value with an error text, the form of a failed Result, so the server sees what
        // a lost connection would give it.
        return {{}, "connection refused"};
    }
    Result<bool> SetChallenge(const Challenge& c) override {
        return down ? Down<bool>() : inner.SetChallenge(c);
    }
    Result<std::optional<Challenge>> ChallengeOn(const std::string& d) override {
        return down ? Down<std::optional<Challenge>>() : inner.ChallengeOn(d);
    }
    Result<std::vector<Challenge>> Challenges() override {
        return down ? Down<std::vector<Challenge>>() : inner.Challenges();
    }
    Result<Upserted> Upsert(const std::string& d, const Entry& e) override {
        return down ? Down<Upserted>() : inner.Upsert(d, e);
    }
    Result<std::vector<Entry>> Table(const std::string& d, int n) override {
        return down ? Down<std::vector<Entry>>() : inner.Table(d, n);
    }
    Result<bool> Remove(const std::string& d, const std::string& id) override {
        return down ? Down<bool>() : inner.Remove(d, id);
    }
    Result<bool> Ping() override { return down ? Down<bool>() : inner.Ping(); }
};

enum class Backend { Sqlite, Postgres };

// Members are destroyed in reverse order: client, server, switchable, store, then the cluster and
// the directory. Each goes before what it depends on, so keep the declarations in this order.
struct ScoreServerTest : testing::TestWithParam<Backend> {
    TempDir dir;
    std::unique_ptr<PgCluster> pg;
    std::unique_ptr<Store> store;
    std::unique_ptr<Switchable> switchable;
    std::unique_ptr<ScoreServer> server;
    std::unique_ptr<httplib::Client> client;
    ServerOptions options;

    // For PostgreSQL the cluster must exist already, which is why SetUp creates it before it calls
    // Open.
    std::string Where() const { return GetParam() == Backend::Sqlite ? dir / "scores.sqlite" : pg->url(); }

    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            pg = std::make_unique<PgCluster>();
            // The skip returns from SetUp, and gtest then leaves out the test body, so a machine
            // without PostgreSQL still runs the SQLite half.
            if (!pg->ok()) GTEST_SKIP() << "PostgreSQL tests skipped: " << pg->why();
        }
        // Port 0 lets the system choose a free port; StartServer asks the server which one it got.
        options.port = 0;
        // A fixed day keeps the server on the challenge stored below, whatever the date of the
        // run.
        options.today = [] { return std::string("2026-12-25"); };
        // Short enough for the database-down test to see failed refreshes within its 120 ms wait.
        options.refreshMilliseconds = 50;
        Open();
        // Written straight to the store before the server starts, so there is a song for the day
        // when the first post comes.
        ASSERT_TRUE(store->SetChallenge({"2026-12-25", 7}).ok());
        StartServer();
    }
    void Open() {
        auto opened = OpenStore(Where());
        ASSERT_TRUE(opened.ok()) << opened.error;
        store = std::move(*opened.value);
        switchable = std::make_unique<Switchable>(*store);
    }
    // The server gets the wrapper, not the store, so that switchable->down reaches it. Tests that
    // change options reset the server and call this again; the client is made anew because the
    // port may differ.
    void StartServer() {
        server = std::make_unique<ScoreServer>(*switchable, options);
        ASSERT_TRUE(server->Start());
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    // Takes things down from the outside in, since the server refers to the wrapper and the
    // wrapper to the store. Open then returns to the same database, so the new server has just
    // what was stored there.
    void Restart() {
        server.reset();
        switchable.reset();
        store.reset();
        Open();
        StartServer();
    }
    // Gives the HTTP status, or -1 when no answer came, in which case body is left as it was.
    int Post(const std::string& data, std::string* body = nullptr) {
        auto r = client->Post("/addme", httplib::Params{{"data", data}});
        if (!r) return -1;
        if (body) *body = r->body;
        return r->status;
    }
    Json Table() {
        auto r = client->Get("/challengelist");
        if (!r || r->status != 200) return Json();
        return testjson::Parse(r->body);
    }
    // The rows as "name score", in the order the server sent them, so one comparison covers both
    // content and ranking.
    std::vector<std::string> Ranking() {
        std::vector<std::string> out;
        // The table has a name so that it lives through the loop; a temporary inside the range
        // expression can be gone before the first pass.
        const Json table = Table();
        for (const auto& e : table["data"].elements())
            out.push_back(e["name"].get<std::string>() + " " + std::to_string(e["score"].get<int>()));
        return out;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) {
                             // The name becomes the end of the test's own name, as in
                             // Stores/ScoreServerTest.RestartKeepsEveryAcceptedEntry/Sqlite, and
                             // may hold just letters, digits and underscores.
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST_P(ScoreServerTest, TableKeepsEachDevicesBestScoreOrderedByScoreThenFirstReach) {
    EXPECT_EQ(Post(Info(Id(1), "Ann", 100)), 200);
    EXPECT_EQ(Post(Info(Id(2), "Bob", 200)), 200);
    EXPECT_EQ(Post(Info(Id(3), "Cat", 100)), 200);
    std::string body;
    // A lower score is answered 200 but changes nothing, not even the name: the row stays "Ann
    // 100". Ann stands before Cat at the same 100 because she reached it first.
    EXPECT_EQ(Post(Info(Id(1), "Ann again", 50), &body), 200);
    EXPECT_NE(body.find("\"kept\""), std::string::npos);
    EXPECT_EQ(Ranking(), (std::vector<std::string>{"Bob 200", "Ann 100", "Cat 100"}));

    // The better score replaces Cat's 100 and lifts her to index 1, the row the checks below read.
    EXPECT_EQ(Post(Info(Id(3), "Cat", 150)), 200);
    EXPECT_EQ(Ranking(), (std::vector<std::string>{"Bob 200", "Cat 150", "Ann 100"}));
    const Json table = Table();
    EXPECT_EQ(table["day"], "2026-12-25");
    EXPECT_EQ(table["song"], 7);
    EXPECT_EQ(table["data"][1]["id"], Id(3));
    EXPECT_EQ(table["data"][1]["sub"], "hi");
    // Key order as the client reads it.
    EXPECT_EQ(client->Get("/challengelist")->body.rfind("{\"day\":", 0), 0u);
}

// A browser page of a listed origin reads the answers; any other page gets no CORS header.
TEST_P(ScoreServerTest, BrowserPagesOfListedOriginsOnly) {
    options.allowedOrigins = {"http://game.test", "https://play.example"};
    server.reset();
    StartServer();
    const httplib::Headers game{{"Origin", "http://game.test"}}, evil{{"Origin", "http://evil.test"}};

    // The preflight a browser sends before some cross-origin posts. The answer must name the
    // asking origin itself.
    auto pre = client->Options(
        "/addme", {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_EQ(client->Options("/addme", evil)->status, 403);

    auto get = client->Get("/challengelist", game);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), "http://game.test");
    // The answer depends on the asking origin, so Vary keeps a cache from handing one origin's
    // copy to another.
    EXPECT_EQ(get->get_header_value("Vary"), "Origin");
    auto post = client->Post("/addme", game, httplib::Params{{"data", Info(Id(1), "Ann", 10)}});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 200);
    EXPECT_EQ(post->get_header_value("Access-Control-Allow-Origin"), "http://game.test");
    // These requests are answered, but without the header a browser keeps the answer from the
    // page.
    for (const char* path : {"/challengelist", "/health"})
        EXPECT_FALSE(client->Get(path, evil)->has_header("Access-Control-Allow-Origin")) << path;
}

TEST_P(ScoreServerTest, BadInputGetsAClear4xxAndStoresNothing) {
    struct Case {
        const char* what;
        std::string data;
        const char* reason;
    };
    // The strings are built to break one rule at a time: 65 characters of id, 25 of name, 61 of
    // motto, a score of 1000001. The name of three spaces counts as empty because it is trimmed
    // first.
    const std::vector<Case> cases = {
        {"not JSON", "{nope", "not a JSON object"},
        {"an array", "[1,2]", "not a JSON object"},
        {"no id", R"({"name":"Ann","score":1})", "id"},
        {"id with a space", Info("ab cd", "Ann", 1), "id"},
        {"id too long", Info(std::string(65, 'a'), "Ann", 1), "id"},
        {"empty name", Info(Id(9), "   ", 1), "name"},
        {"name too long", Info(Id(9), std::string(25, 'x'), 1), "name"},
        {"control character", Info(Id(9), "An\u0007n", 1), "name"},
        {"motto too long", Info(Id(9), "Ann", 1, std::string(61, 'x')), "sub"},
        {"negative score", Info(Id(9), "Ann", -1), "score"},
        {"score too high", Info(Id(9), "Ann", 1000001), "score"},
        {"fractional score", R"({"id":"abc","name":"Ann","score":1.5})", "score"},
        {"score as text", R"({"id":"abc","name":"Ann","score":"10"})", "score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body;
        EXPECT_EQ(Post(c.data, &body), 400);
        EXPECT_NE(body.find(c.reason), std::string::npos) << body;
    }
    auto noField = client->Post("/addme", httplib::Params{{"other", "x"}});
    ASSERT_TRUE(noField);
    EXPECT_EQ(noField->status, 400);
    // Refused for its size with 413, where a body of normal size that is not JSON gets 400.
    auto huge = client->Post("/addme", httplib::Params{{"data", std::string(20000, 'x')}});
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_TRUE(Table()["data"].empty());

    // Trimmed and accepted: white space at the ends, a non-ASCII name at its limit.
    EXPECT_EQ(Post(Info(Id(9), "  Ann\t", 5, " \u00a0lucky ")), 200);
    // The name has 23 characters but 27 bytes in UTF-8, as two letters take three bytes each. With
    // 25 characters refused above, it shows that the limit counts characters.
    EXPECT_EQ(Post(Info(Id(10), "Nguy\u1ec5n Th\u1ecb Minh Khai xy", 5)), 200);
    const Json table = Table();
    // Both entries have score 5, so the device that posted first, Id(9), is row 0.
    ASSERT_EQ(table["data"].size(), 2u);
    EXPECT_EQ(table["data"][0]["name"], "Ann");
    EXPECT_EQ(table["data"][0]["sub"], "lucky");
}

TEST_P(ScoreServerTest, RateLimitAnswers429WithRetryAfter) {
    server.reset();
    // Three posts pass at once and the fourth is refused. Six a minute means one every 10 seconds,
    // hence the Retry-After of 10.
    options.deviceBurst = 3;
    options.devicePostsPerMinute = 6;
    StartServer();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(Info(Id(1), "Ann", i)), 200);
    auto r = client->Post("/addme", httplib::Params{{"data", Info(Id(1), "Ann", 9)}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(r->get_header_value("Retry-After"), "10");
    EXPECT_EQ(Post(Info(Id(2), "Bob", 1)), 200);  // another device is not held back
}

TEST_P(ScoreServerTest, RestartKeepsEveryAcceptedEntry) {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Post(Info(Id(i), "P" + std::to_string(i), i * 10)), 200);
    const auto before = Ranking();
    Restart();
    EXPECT_EQ(Ranking(), before);
    // Scores run from 0 to 190 in tens, so the last device leads. This also shows that the list
    // compared above was not empty.
    EXPECT_EQ(before.front(), "P19 190");
}

TEST_P(ScoreServerTest, DatabaseDownRefusesPostsWith503AndStillServesTheTable) {
    ASSERT_EQ(Post(Info(Id(1), "Ann", 100)), 200);
    switchable->down = true;
    auto r = client->Post("/addme", httplib::Params{{"data", Info(Id(2), "Bob", 300)}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "5");
    // At one refresh per 50 ms the wait covers about two of them. A failed refresh must leave the
    // last good table in place, without Bob's refused entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // refreshes fail meanwhile
    EXPECT_EQ(Ranking(), std::vector<std::string>{"Ann 100"});
    EXPECT_EQ(client->Get("/health")->status, 503);
    // The server must recover by itself: the same post now succeeds, with no restart in between.
    switchable->down = false;
    EXPECT_EQ(Post(Info(Id(2), "Bob", 300)), 200);
    EXPECT_EQ(Ranking(), (std::vector<std::string>{"Bob 300", "Ann 100"}));
    EXPECT_EQ(client->Get("/health")->status, 200);
}

// Here a real database goes away, which the switch in the fixture cannot imitate: the connection
// itself breaks and has to be made again.
TEST(ScoreServerPostgres, AStoppedDatabaseIsReconnectedOnceItIsBack) {
    PgCluster pg;
    if (!pg.ok()) GTEST_SKIP() << "PostgreSQL tests skipped: " << pg.why();
    auto store = OpenStore(pg.url());
    ASSERT_TRUE(store.ok()) << store.error;
    ASSERT_TRUE((*store.value)->SetChallenge({"2026-12-25", 3}).ok());
    ServerOptions options;
    options.port = 0;
    options.today = [] { return std::string("2026-12-25"); };
    ScoreServer server(**store.value, options);
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_EQ(client.Post("/addme", httplib::Params{{"data", Info(Id(1), "Ann", 10)}})->status, 200);
    pg.Stop();
    EXPECT_EQ(client.Post("/addme", httplib::Params{{"data", Info(Id(2), "Bob", 20)}})->status, 503);
    // The table is still served with the database stopped, so this read cannot depend on a query.
    EXPECT_EQ(client.Get("/challengelist")->status, 200);
    ASSERT_TRUE(pg.Start());
    // The server and store objects are the ones from before the stop, so a 200 means that the
    // store has connected again.
    EXPECT_EQ(client.Post("/addme", httplib::Params{{"data", Info(Id(2), "Bob", 20)}})->status, 200);
}

TEST(ScoreServerValidation, CleanTextAndDays) {
    // The limit applies after trimming: seven characters go in, three remain, and the inner space
    // stays.
    EXPECT_EQ(CleanText("  a b  ", 3), "a b");
    EXPECT_EQ(CleanText("\xe3\x80\x80x\xc2\xa0", 1), "x");  // ideographic space, no-break space
    EXPECT_EQ(CleanText("abcd", 3), std::nullopt);
    // The literal is split because a \x escape takes all hex digits that follow; unsplit, \x01b
    // would be the single character 0x1b.
    EXPECT_EQ(CleanText("a\x01"
                        "b",
                        9),
              std::nullopt);
    EXPECT_EQ(CleanText("\xc3\x28", 9), std::nullopt);                                // broken sequence
    EXPECT_EQ(CleanText("\xc0\xaf", 9), std::nullopt);                                // overlong
    EXPECT_EQ(CleanText("\xed\xa0\x80", 9), std::nullopt);                            // surrogate
    EXPECT_EQ(CleanText("\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9\xc3\xa9\xc3\xa9");  // counted in characters
    // 2024 is a leap year and 2026 is not, so the 29th of February is good in one and bad in the
    // other. Months and days need two digits and the year four.
    for (const char* good : {"2026-12-25", "2024-02-29", "2000-01-01"}) EXPECT_TRUE(IsValidDay(good)) << good;
    for (const char* bad :
         {"2026-02-29", "2026-13-01", "2026-1-01", "26-12-25", "2026-12-32", "2026/12/25", ""})
        EXPECT_FALSE(IsValidDay(bad)) << bad;
}

// The real program, killed with SIGKILL in the middle of a burst of posts: every post it answered
// 200 is in the table after a restart.
TEST(ScoreServerProcess, KillNineDuringABurstLosesNoAcknowledgedEntry) {
    TempDir dir;
    const std::string db = dir / "scores.sqlite";
    // Starts the server program in a child process and returns its pid. The address limits are set
    // to a million because all posts come from one address and would otherwise be held back.
    auto launch = [&](int port) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string p = std::to_string(port);
            execl(TILES_SCORE_SERVER_BIN, TILES_SCORE_SERVER_BIN, "--db", db.c_str(), "--port", p.c_str(),
                  "--challenge-song", "4", "--address-posts-per-minute", "1000000", "--address-burst",
                  "1000000", static_cast<char*>(nullptr));
            // Reached just when execl fails. _exit ends the child without running the exit
            // handlers it copied from the test program.
            _exit(127);
        }
        return pid;
    };
    // The child has no way to tell the test which port it got, so the test picks one from its own
    // pid, between 20000 and 39999; runs side by side then seldom meet.
    const int port = 20000 + static_cast<int>(::getpid() % 20000);
    pid_t pid = launch(port);
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 200000);
    // Up to 100 tries with 20 ms between them, about two seconds of waiting, for the program to
    // open its port.
    for (int i = 0; i < 100 && !client.Get("/health"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    std::mutex lock;
    std::vector<std::string> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            for (int i = 0; !stop; ++i) {
                // Each thread numbers from its own million, thread 2 from 2000000, so no two posts
                // share an id and each accepted one must have its own row.
                const std::string id = Id(t * 1000000 + i);
                auto r = c.Post("/addme", httplib::Params{{"data", Info(id, "P", i)}});
                // No answer means that the server is gone. The post may or may not have been
                // stored, so it is not recorded as acknowledged.
                if (!r) break;
                if (r->status == 200) {
                    std::lock_guard<std::mutex> g(lock);
                    acknowledged.push_back(id);
                }
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    stop = true;
    // After the joins no thread writes to acknowledged, so it is read below without the lock.
    for (auto& s : senders) s.join();
    // With few or no accepted posts the comparison below would prove nothing.
    ASSERT_GT(acknowledged.size(), 10u);

    auto store = OpenStore(db);
    ASSERT_TRUE(store.ok()) << store.error;
    // The program runs on the real clock, so its entries are under today's UTC date. The huge row
    // limit keeps the table from being cut short.
    auto table = (*store.value)->Table(TodayUtc(), 1 << 30);
    ASSERT_TRUE(table.ok());
    std::set<std::string> stored;
    for (const Entry& e : *table.value) stored.insert(e.id);
    // Checked in one direction: the store may also hold a post whose answer was lost in the kill.
    for (const std::string& id : acknowledged) EXPECT_TRUE(stored.count(id)) << id;
    std::printf("acknowledged %zu posts before the kill; all stored\n", acknowledged.size());

    // And a clean stop on SIGTERM.
    pid = launch(port);
    for (int i = 0; i < 100 && !client.Get("/health"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WIFEXITED is false for a process ended by the signal itself, so the program must catch
    // SIGTERM and return 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
