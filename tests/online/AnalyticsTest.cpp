/*
 * Checks the analytics path from AnalyticHelper::Log down to two back ends, and the platform
 * services that carry events further. The scene tests give Analytic_Firebase a fake service that
 * keeps events in memory, and follow Analytic_Oruna through its log lines and the event file. The
 * delivery tests send real HTTP requests to a collector on a thread of its own, and keep calling
 * Poll until the expected result shows up. AnalyticBase::isInited is one flag shared by the back
 * ends and outlives a test, so the scene clears it before and after each one.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "online/AnalyticHelper.h"
#include "online/Analytic_Firebase.h"
#include "online/Analytic_Oruna.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/serial/Json.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/services/MeasurementProtocolAnalytics.h"
#include "platform/storage/File.h"
#include "support/NetHarness.h"
#include "support/TempDir.h"

using platform::AnalyticsBackend;
using platform::AnalyticsValue;
using platform::DependencyStatus;

namespace {

// Answers the dependency check at once (on the calling thread) and records what it is sent.
struct FakeAnalytics : AnalyticsBackend {
    // Has to be set before Build, because the back end asks for it while its node becomes active.
    DependencyStatus status = DependencyStatus::Available;
    bool collecting = false;
    std::string userId;
    std::vector<std::pair<std::string, Params>> events;

    void FixDependencies(std::function<void(DependencyStatus)> done) override { done(status); }
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting = enabled; }
    void SetUserId(const std::string& id) override { userId = id; }
    void LogEvent(const std::string& name, const Params& params) override {
        events.emplace_back(name, params);
    }
    void SetUserProperty(const std::string&, const std::string&) override {}
};

// data is declared first, so it is built before eventLog asks Storage::PathOf for its path, and
// destroyed after the members that may still use the directory.
struct AnalyticsScene : testing::Test {
    TempDataDir data;
    platform::Engine engine;
    FakeAnalytics firebaseService;
    platform::AnalyticsEventLog eventLog{platform::Storage::PathOf("events.jsonl")};
    // Both are filled in by Build; oruna stays null when Build is called with false.
    Analytic_Firebase* firebase = nullptr;
    Analytic_Oruna* oruna = nullptr;

    void SetUp() override {
        // The flag is static: a true left over from an earlier test would open the gate before
        // this test's back ends have started.
        AnalyticBase::isInited = false;
        platform::AnalyticsEventLog::SetCurrent(&eventLog);
    }
    void TearDown() override {
        // The current log is a plain pointer to a member of this fixture, so it is cleared here,
        // before the fixture's destructor ends that member's life.
        platform::AnalyticsEventLog::SetCurrent(nullptr);
        AnalyticBase::isInited = false;
    }

    // Builds the helper with its back ends under an inactive node, so Awake sees the list.
    void Build(bool withOruna = true) {
        platform::Node* node = platform::Node::Create("Analytics");
        node->SetActive(false);
        firebase = node->AddComponent<Analytic_Firebase>(&firebaseService);
        auto* helper = node->AddComponent<AnalyticHelper>();
        helper->analytics.push_back(firebase);
        if (withOruna) {
            oruna = node->AddComponent<Analytic_Oruna>();
            helper->analytics.push_back(oruna);
        }
        // Start-up happens inside this call. As the fake answers at once, tests can check the
        // outcome as soon as Build returns.
        node->SetActive(true);
    }

    // Returns finished lines only: text after the last newline is left out, so "a\nb" gives just
    // "a". A file that cannot be read gives an empty list.
    std::vector<std::string> EventLogLines() {
        auto text = platform::File::ReadAll(eventLog.path());
        std::vector<std::string> lines;
        if (!text) return lines;
        size_t start = 0;
        for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text->substr(start, end - start));
        return lines;
    }
};

}  // namespace

// Logs one event name with different flat key, value lists and compares what each back end makes
// of them. Oruna's line keeps text as given, while Firebase gets it with the outer spaces gone and
// inner spaces and hyphens turned into underscores: " Twinkle Little-Star " arrives as
// "Twinkle_Little_Star".
TEST_F(AnalyticsScene, ParameterPairsReachBothBackEnds) {
    struct Case {
        const char* what;
        AnalyticParams params;
        std::string orunaLine;
        AnalyticsBackend::Params firebaseParams;
        const char* errorFragment;  // "" for none
    };
    // Pairs read before a bad key are still sent: id 7 survives in both cases that stop early,
    // while the name after the repeated id is lost. A missing value costs only its own pair, and
    // reading goes on with tab.
    const std::vector<Case> cases = {
        {"one pair",
         {"placement", "songlist"},
         "Analytic_Oruna LogEvent: song_click ----> placement: songlist, ",
         {{"placement", "songlist"}},
         ""},
        {"no pairs", {}, "Analytic_Oruna LogEvent: song_click", {}, ""},
        {"odd last element ignored",
         {"placement", "songlist", "tab"},
         "Analytic_Oruna LogEvent: song_click ----> placement: songlist, ",
         {{"placement", "songlist"}},
         ""},
        {"missing value skipped",
         {"placement", AnalyticsValue{}, "tab", int64_t{3}},
         "Analytic_Oruna LogEvent: song_click ----> tab: 3, ",
         {{"tab", "3"}},
         ""},
        {"repeated key stops the reading",
         {"id", int64_t{7}, "id", int64_t{8}, "name", "x"},
         "Analytic_Oruna LogEvent: song_click ----> id: 7, ",
         {{"id", "7"}},
         "parsing error"},
        {"key that is not a text stops the reading",
         {"id", int64_t{7}, int64_t{1}, "x"},
         "Analytic_Oruna LogEvent: song_click ----> id: 7, ",
         {{"id", "7"}},
         "parsing error"},
        {"spaces and hyphens",
         {"name", " Twinkle Little-Star "},
         "Analytic_Oruna LogEvent: song_click ----> name:  Twinkle Little-Star , ",
         {{"name", "Twinkle_Little_Star"}},
         ""},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake lives through all the cases, so the last case's event has to go before the size
        // check below can mean one event per Log.
        firebaseService.events.clear();
        platform::LogCapture log;
        AnalyticHelper::Log(AnalyticHelper::EventName::SONG_CLICK, c.params);
        EXPECT_TRUE(log.Contains(c.orunaLine)) << c.orunaLine;
        if (c.params.empty()) {
            // The text expected for no pairs is also the beginning of a line that has pairs, so
            // the substring check above cannot tell the two apart.
            EXPECT_FALSE(log.Contains("---->"));
        }
        if (*c.errorFragment) {
            EXPECT_EQ(log.Count(c.errorFragment), 2u);  // once per back end
        }
        ASSERT_EQ(firebaseService.events.size(), 1u);
        EXPECT_EQ(firebaseService.events[0].first, "song_click");
        EXPECT_EQ(firebaseService.events[0].second, c.firebaseParams);
    }
}

// Firebase's events end in the fake, so the one line in the file comes through Analytic_Oruna.
// Spaces and hyphens stay as they were on this route, and numbers are written as quoted text: 120
// becomes "120" and 2.5 becomes "2.5".
TEST_F(AnalyticsScene, EngineServiceKeepsValuesUnchanged) {
    Build();
    AnalyticHelper::Log("song_end", {"name", " Little-Star ", "score", int64_t{120}, "star", 2.5});
    const auto lines = EventLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("name":"song_end")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(R"("name":" Little-Star ")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(R"("score":"120")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(R"("star":"2.5")"), std::string::npos) << lines[0];
}

// With Firebase refused and no other back end, the shared flag stays false and song_play is
// dropped. Once Analytic_Oruna has started, the same Firebase component delivers events, although
// its own dependency check did not succeed.
TEST_F(AnalyticsScene, GateDropsUnnamedEventsAndEventsBeforeAnyBackEndIsReady) {
    firebaseService.status = DependencyStatus::UnavailableUpdating;
    {
        // Opened before Build, since the refusal is logged while Build runs.
        platform::LogCapture log;
        Build(/*withOruna=*/false);
        EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableUpdating"));
        AnalyticHelper::Log("song_play", {"id", int64_t{1}});
        EXPECT_TRUE(log.Contains("<Analytic_Firebase> INITED = FALSE"));
        EXPECT_TRUE(firebaseService.events.empty());
        EXPECT_FALSE(firebaseService.collecting);
    }
    // The engine back end makes the shared flag true: Firebase's events pass the gate too.
    platform::Node* node = platform::Node::Create("Late");
    // This component is not put into the helper's list; it is here for the shared flag alone.
    node->AddComponent<Analytic_Oruna>()->InitializeAnalytics();
    platform::LogCapture log;
    AnalyticHelper::Log("", {"id", int64_t{1}});
    EXPECT_TRUE(log.Contains("<Analytic_Firebase> NAME IS NULL OR EMPTY "));
    EXPECT_TRUE(firebaseService.events.empty());
    AnalyticHelper::Log("song_play");
    // One and not two: the song_play logged before the flag was true was dropped, not kept for
    // later.
    EXPECT_EQ(firebaseService.events.size(), 1u);
}

TEST_F(AnalyticsScene, FirebaseReadyAnswerSetsUserAndRaisesOnInitedOnce) {
    int raised = 0;
    // Added before Build, because the fake's immediate answer raises the event during it.
    Analytic_Firebase::OnInited.Add(this, [&] { ++raised; });
    platform::LogCapture log;
    Build(/*withOruna=*/false);
    // OnInited is static and the callback refers to a local counter, so it must not stay
    // registered after this test.
    Analytic_Firebase::OnInited.Remove(this);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(AnalyticBase::isInited);
    EXPECT_TRUE(firebaseService.collecting);
    EXPECT_EQ(firebaseService.userId, platform::Storage::DeviceUniqueIdentifier());
    EXPECT_TRUE(log.Contains("<Analytic_Firebase> INITED = TRUE"));
    firebase->InitializeAnalytics();
    EXPECT_TRUE(log.Contains("<Analytic_Firebase> IS ALREADY INITED"));
}

// Twenty events are more than 400 bytes can hold, so the log has to move on to a new file and keep
// the old one as ".1". Neither file may exceed the limit, which means a line that would not fit
// goes into the new file. The newest event, id 19, must be in the current one.
TEST(AnalyticsEventLog, RotatesPastItsLimitKeepingOneOldFile) {
    TempDataDir data;
    platform::AnalyticsEventLog log{{}, 400};
    for (int i = 0; i < 20; ++i) log.CustomEvent("song_start", {{"id", int64_t{i}}});
    auto current = platform::File::ReadAll(log.path());
    auto old = platform::File::ReadAll(log.path() + ".1");
    ASSERT_TRUE(current && old);
    EXPECT_LE(current->size(), 400u);
    EXPECT_LE(old->size(), 400u);
    EXPECT_NE(current->find(R"("id":"19")"), std::string::npos);
    EXPECT_EQ(current->back(), '\n');
}

namespace {

// A collector on 127.0.0.1 that keeps every body it is sent. While `hold` is set it keeps each
// answer back until Release().
struct Collector {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Handlers run on the server's threads. This guards hold, bodies and queries; received is
    // atomic so that a test can read it without the lock.
    std::mutex lock;
    std::condition_variable released;
    bool hold = false;
    std::atomic<int> received{0};
    // Both grow together, so entry i in each belongs to the same request.
    std::vector<std::string> bodies, queries;

    Collector() {
        server.Post("/mp/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock<std::mutex> guard(lock);
            // Counted before the wait, so a request being held back shows in received but not yet
            // in bodies.
            ++received;
            // Waiting gives up the lock, which lets Release and Count take it meanwhile. With hold
            // false the handler goes straight on.
            released.wait(guard, [this] { return !hold; });
            bodies.push_back(req.body);
            queries.push_back(req.get_param_value("firebase_app_id") + "|" +
                              req.get_param_value("api_secret"));
            res.status = 204;
        });
        // Binding comes before the thread starts, so port is known and Url() is usable once the
        // constructor ends.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Collector() {
        // Has to come first: a handler still waiting on hold would keep the server from finishing,
        // and join would not return.
        Release();
        server.stop();
        thread.join();
    }
    void Release() {
        std::lock_guard<std::mutex> guard(lock);
        hold = false;
        released.notify_all();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/mp/collect"; }
    // Counts requests whose body has been stored, not those still held back.
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return bodies.size();
    }
};

// The part of a request body that the tests read back. The members carry the names of the JSON
// keys, hence the snake case.
struct MpBatch {
    struct Event {
        std::string name;
        std::map<std::string, std::string> params;
        TILES_FIELDS(Event, name, params)
    };
    std::string app_instance_id, user_id;
    std::vector<Event> events;
    TILES_FIELDS(MpBatch, app_instance_id, user_id, events)
};

platform::MeasurementProtocolAnalytics::Settings SettingsFor(const std::string& url) {
    platform::MeasurementProtocolAnalytics::Settings s;
    s.endpoint = url;
    s.firebaseAppId = "1:42:android:abc";
    // The ampersand would split the query string if it were sent unescaped; the batch test checks
    // that the value arrives whole.
    s.apiSecret = "s3cret&x";
    // Short, so that a batch with fewer than 25 events also goes out while a test is waiting.
    s.flushSeconds = 0.05;
    return s;
}

}  // namespace

// The 60 events must arrive as 25, 25 and 10. The ids are counted on across the bodies, which
// shows that batches come in order with no event lost or sent twice.
TEST(MeasurementProtocol, ARunsEventsArriveInBatchesOfAtMost25WithTheirParameters) {
    Collector collector;  // outlives the engine, whose end closes curl's kept-alive connections
    NetHarness net;
    platform::MeasurementProtocolAnalytics mp{SettingsFor(collector.Url())};
    std::atomic<bool> answered{false};
    // Collection and the user id are set before answered turns true, so no event is logged without
    // them.
    mp.FixDependencies([&](DependencyStatus s) {
        EXPECT_EQ(s, DependencyStatus::Available);
        mp.SetAnalyticsCollectionEnabled(true);
        mp.SetUserId("player-1");
        answered = true;
    });
    ASSERT_TRUE(net.RunUntil([&] { return answered.load(); }));
    for (int i = 0; i < 60; ++i) mp.LogEvent("song_start", {{"id", std::to_string(i)}, {"name", "Twinkle"}});
    ASSERT_TRUE(net.RunUntil([&] {
        mp.Poll();
        return mp.batchesDelivered() == 3;
    }));
    ASSERT_EQ(collector.Count(), 3u);
    std::vector<size_t> sizes;
    int next = 0;
    // Read without the collector's lock: all three batches have been answered, so no handler is
    // still adding to the list.
    for (const std::string& body : collector.bodies) {
        auto batch = platform::FromJsonText<MpBatch>(body);
        ASSERT_TRUE(batch) << body;
        EXPECT_EQ(batch->user_id, "player-1");
        EXPECT_EQ(batch->app_instance_id.size(), 32u);
        sizes.push_back(batch->events.size());
        for (const auto& e : batch->events) {
            EXPECT_EQ(e.name, "song_start");
            EXPECT_EQ(e.params.at("id"), std::to_string(next++));
            EXPECT_EQ(e.params.at("name"), "Twinkle");
        }
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{25, 25, 10}));
    EXPECT_EQ(collector.queries[0], "1:42:android:abc|s3cret&x");
}

// With empty settings the event is dropped in LogEvent itself, even though collection was switched
// on, so there is nothing for a later Poll to send.
TEST(MeasurementProtocol, UnconfiguredIsUnavailableAndSendsNothing) {
    NetHarness net;
    platform::MeasurementProtocolAnalytics mp{{}};
    EXPECT_EQ(mp.CheckDependencies(), DependencyStatus::UnavailableMissing);
    mp.SetAnalyticsCollectionEnabled(true);
    mp.LogEvent("song_start", {});
    EXPECT_EQ(mp.queued(), 0u);
}

// The frame loop goes on while a batch waits on a collector that does not answer, and a collector
// that is down costs one warning per batch. (The worst frame is printed for the record.)
TEST(MeasurementProtocol, AStalledOrDownCollectorNeverHoldsTheFrameLoop) {
    Collector stalled;
    NetHarness net;
    // Set before the first request, so no handler can be reading it yet.
    stalled.hold = true;
    platform::MeasurementProtocolAnalytics mp{SettingsFor(stalled.Url())};
    mp.SetAnalyticsCollectionEnabled(true);
    mp.LogEvent("song_click", {{"placement", "songlist"}});
    // Once the collector has the first batch, that batch is on its way and the events logged below
    // must queue behind it.
    ASSERT_TRUE(net.RunUntil([&] {
        mp.Poll();
        return stalled.received.load() == 1;
    }));
    double worst = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const auto t0 = std::chrono::steady_clock::now();
        mp.LogEvent("song_click", {{"placement", "songlist"}});
        mp.Poll();
        net.engine.Frame();
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("worst frame while the collector stalls: %.3f ms\n", worst * 1000);
    EXPECT_EQ(mp.batchesDelivered(), 0u);
    EXPECT_EQ(mp.queued(), 300u);  // waiting behind the batch on its way, not lost
    stalled.Release();
    ASSERT_TRUE(net.RunUntil([&] {
        mp.Poll();
        // The batch held back plus 300 queued events in batches of 25: 1 + 12 = 13 deliveries.
        return mp.queued() == 0 && mp.batchesDelivered() == 1 + 300 / 25;
    }));

    platform::LogCapture log;
    // Nothing is expected to listen on port 1, so the connection fails.
    platform::MeasurementProtocolAnalytics down{SettingsFor("http://127.0.0.1:1/mp/collect")};
    down.SetAnalyticsCollectionEnabled(true);
    down.LogEvent("song_click", {});
    ASSERT_TRUE(net.RunUntil([&] {
        down.Poll();
        return log.Contains("analytics: batch not delivered");
    }));
    // The batch that failed is not put back into the queue.
    EXPECT_EQ(down.queued(), 0u);
}
