/*
 * Drives the remote configuration service against a fake back end, and then the REST back end
 * against a fake web. ConfigStart holds one start of the game: a test sets the fake's fields,
 * calls Create, which reads the local copy and starts the fetch, and then FinishFetch, which ends
 * the fetch and steps the frames that deliver it. Afterwards the tests look at remoteConfig, the
 * flags initCompleted and fetchUnavailable, the count of announcements and the stored copy.
 * Built-in text and dependency states must be set before Create, as they are used during that
 * call.
 */
#include <gtest/gtest.h>

#include "content/BuiltinAssets.h"
#include "content/MainThread.h"
#include "content/RemoteConfigService.h"
#include "content/XLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/serial/Json.h"
#include "platform/services/RestRemoteConfig.h"
#include "support/FakeHttp.h"
#include "support/FakeRemoteConfig.h"
#include "support/TempDir.h"

using platform::FetchOutcome;
using platform::LastFetchStatus;
using platform::LogCapture;

namespace {

// Built-in assets come from memory here; `builtin` empty means the resource is missing.
struct ConfigStart {
    // The first member is built first and destroyed last, so the data folder outlasts the engine
    // and the back end below it.
    TempDataDir dir;
    platform::Engine engine;
    FakeRemoteConfig remote;
    // The loader reads this member at each call, so a test may set it after construction, as long
    // as it does so before Create.
    std::optional<std::string> builtin;
    // The component belongs to its node. Once that node is destroyed this pointer is stale until
    // Create sets it again.
    RemoteConfigService* service = nullptr;
    int announced = 0;

    ConfigStart() {
        BuiltinAssets::SetLoader([this](const std::string& path) -> std::optional<std::string> {
            if (path == BuiltinAssets::REMOTE_CONFIG) return builtin;
            return std::nullopt;
        });
        // The first argument is the key under which the destructor removes this handler again.
        RemoteConfigService::OnFetchCompleted.Add(this, [this](const RemoteConfig&) { ++announced; });
    }
    // The event and the asset loader are static and their lambdas hold this, so leaving them in
    // place would let a later test's service call into a destroyed object.
    ~ConfigStart() {
        RemoteConfigService::OnFetchCompleted.Remove(this);
        BuiltinAssets::SetLoader(nullptr);
    }
    // Puts MainThread on the node before the service, as the end of a fetch comes back through its
    // queue. The service gets the address of the fake and not a copy, so a test can still steer it
    // afterwards.
    RemoteConfigService* Create() {
        platform::Node* node = platform::Node::Create("config");
        node->AddComponent<gc::MainThread>();
        return service = node->AddComponent<RemoteConfigService>(&remote);
    }
    // The fetch ends on a worker thread; the service handles it in the next frame.
    void FinishFetch() {
        remote.CompleteFetch();
        engine.RunFrames(2);
    }
    // True asks for the text in clear, while false would give the bytes as they lie on disk. There
    // is no value when nothing was stored.
    std::optional<std::string> Stored() {
        return XLoader::LoadFile(RemoteConfigService::REMOTE_CONFIG_FILENAME, true);
    }
};

// Comparing the JSON texts compares all written fields at once, so a field changed by accident
// shows up too.
std::string Json(const RemoteConfig& c) { return platform::ToJsonText(c); }

}  // namespace

TEST(RemoteConfigService, FirstStartWithFailingFetchKeepsTheDefaults) {
    for (FetchOutcome outcome : {FetchOutcome::Faulted, FetchOutcome::Cancelled}) {
        ConfigStart start;
        start.remote.outcome = outcome;
        LogCapture log;
        start.Create();
        // The fetch has already started inside Create, before a single frame was stepped.
        EXPECT_EQ(start.remote.fetchCount, 1);
        // An expiration of zero asks for fresh values instead of ones cached by an earlier fetch.
        EXPECT_EQ(start.remote.lastCacheExpiration, 0);
        start.FinishFetch();
        EXPECT_TRUE(log.Contains("Fetch Firebase RemoteConfig is FAILED!"));
        EXPECT_EQ(Json(start.service->remoteConfig), Json(RemoteConfig{}));
        EXPECT_FALSE(start.service->initCompleted);
        EXPECT_EQ(start.announced, 0);
        // A file written here would outrank the built-in text at the next start, although no
        // values ever came.
        EXPECT_FALSE(start.Stored().has_value());
    }
}

TEST(RemoteConfigService, FetchedValuesAreAppliedStoredInServiceOrderAndAnnounced) {
    ConfigStart start;
    // Each value is a JSON text of its own: the number stands bare, while the list brings its
    // brackets and inner quotes along.
    start.remote.values = {{"maxContinueCount", "3"}, {"activeTabs", "[\"hot\",\"piano\"]"}};
    start.Create();
    start.FinishFetch();
    const RemoteConfig& c = start.service->remoteConfig;
    EXPECT_EQ(c.maxContinueCount, 3);
    EXPECT_EQ(c.activeTabs, (std::vector<std::string>{"hot", "piano"}));
    // Starting from the defaults and changing two fields shows that keys the back end did not send
    // keep their default values.
    RemoteConfig expected;
    expected.maxContinueCount = 3;
    expected.activeTabs = {"hot", "piano"};
    EXPECT_EQ(Json(c), Json(expected));
    EXPECT_TRUE(start.service->initCompleted);
    EXPECT_EQ(start.announced, 1);
    // Only the two keys that were sent are stored, in the order the back end listed them. The full
    // configuration is not written, so a later start fills the other fields with its own defaults.
    EXPECT_EQ(start.Stored(),
              std::optional<std::string>("{\"maxContinueCount\":3,\"activeTabs\":[\"hot\",\"piano\"]}"));
    // On disk the copy is enciphered, never the JSON in clear.
    auto raw = XLoader::LoadFile(RemoteConfigService::REMOTE_CONFIG_FILENAME, false);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->find("maxContinueCount"), std::string::npos);
}

TEST(RemoteConfigService, TextThatIsNotJsonChangesNothing) {
    // The values are joined into one JSON text that is read as a whole, so a single bad one
    // discards the good ones too: in the first case maxContinueCount stays at its default although
    // a correct 3 was sent.
    const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
        {{"maxContinueCount", "3"}, {"songUrl", "http://other/songs.txt"}},  // unquoted text
        {},                                                                  // no keys: "}"
        {{"maxContinueCount", "\"three\""}},                                 // JSON, wrong type
    };
    for (const auto& values : cases) {
        ConfigStart start;
        start.remote.values = values;
        start.Create();
        start.FinishFetch();
        EXPECT_EQ(Json(start.service->remoteConfig), Json(RemoteConfig{}));
        EXPECT_FALSE(start.service->initCompleted);
        EXPECT_EQ(start.announced, 0);
        EXPECT_FALSE(start.Stored().has_value());
    }
}

TEST(RemoteConfigService, FetchStatusOtherThanSuccessIsLoggedOnly) {
    // The fetch itself ends normally in both cases; the status reported beside it decides that the
    // values are not used.
    const std::pair<LastFetchStatus, const char*> cases[] = {
        {LastFetchStatus::Failure, "Latest Fetch failed."},
        {LastFetchStatus::Pending, "Latest Fetch call still pending."},
    };
    for (auto [status, line] : cases) {
        ConfigStart start;
        start.remote.status = status;
        start.remote.values = {{"maxContinueCount", "3"}};
        LogCapture log;
        start.Create();
        start.FinishFetch();
        EXPECT_TRUE(log.Contains(line));
        // 5 is the default. The 3 held by the back end must not get through.
        EXPECT_EQ(start.service->remoteConfig.maxContinueCount, 5);
        EXPECT_FALSE(start.service->initCompleted);
    }
}

TEST(RemoteConfigService, StoredCopyOfOneStartIsUsedAtTheNextBeforeAnyFetch) {
    ConfigStart start;
    // The inner quotes are part of the value, since a string has to arrive as a JSON string.
    start.remote.values = {{"songUrl", "\"http://h/v2/list.txt\""}};
    {
        // The first start is built by hand on the same data folder and the same fake, and its
        // fetch leaves the stored copy behind for the second.
        platform::Node* node = platform::Node::Create("first");
        node->AddComponent<gc::MainThread>();
        node->AddComponent<RemoteConfigService>(&start.remote);
        start.FinishFetch();
        // Destroying the node also clears RemoteConfigService::Instance. Otherwise the next
        // service would count as a second instance and load nothing.
        platform::DestroyImmediate(node);
    }
    ASSERT_EQ(RemoteConfigService::Instance, nullptr);
    start.Create();  // this start's fetch never ends
    EXPECT_EQ(start.service->remoteConfig.songUrl, "http://h/v2/list.txt");
    // Values from a local copy fill remoteConfig but do not set this flag, which stands for values
    // applied from a fetch.
    EXPECT_FALSE(start.service->initCompleted);
}

TEST(RemoteConfigService, LocalCopyOrderStoredThenSceneCopyThenResourceThenDefaults) {
    {
        ConfigStart start;
        start.builtin = "{\"maxContinueCount\":7}";
        start.Create();
        EXPECT_EQ(start.service->remoteConfig.maxContinueCount, 7);
        // Each step adds a source of higher rank and reads again: 7 came from the resource, 8
        // comes from this scene copy and 9 from the stored file.
        start.service->localConfig = "{\"maxContinueCount\":8}";
        start.service->ApplyLocalConfig();
        EXPECT_EQ(start.service->remoteConfig.maxContinueCount, 8);
        XLoader::SaveFile("{\"maxContinueCount\":9}", RemoteConfigService::REMOTE_CONFIG_FILENAME, true);
        start.service->ApplyLocalConfig();
        EXPECT_EQ(start.service->remoteConfig.maxContinueCount, 9);
        // A damaged stored copy counts as none.
        XLoader::SaveFile("{\"maxContin", RemoteConfigService::REMOTE_CONFIG_FILENAME, true);
        start.service->ApplyLocalConfig();
        // The scene copy is still set and next in rank, so its 8 is taken. The 9 loaded just
        // before does not linger.
        EXPECT_EQ(start.service->remoteConfig.maxContinueCount, 8);
    }
    {
        ConfigStart start;
        // An empty text counts as no resource, the same as a missing one, so the defaults remain.
        start.builtin = "";
        start.Create();
        EXPECT_EQ(Json(start.service->remoteConfig), Json(RemoteConfig{}));
        EXPECT_FALSE(RemoteConfigService::LoadResources().has_value());
    }
}

TEST(RemoteConfigService, NestedRecordWithoutSomeKeysKeepsTheOuterDefaults) {
    // The tabConfig object is there but has no tabs key, so the default tab with its 28 songs
    // stays, while listCombo takes the two numbers given.
    auto c = RemoteConfigService::Read("{\"tabConfig\":{},\"conditionPerfectScore\":{\"listCombo\":[1,2]}}");
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->tabConfig.tabs.size(), 1u);
    EXPECT_EQ(c->tabConfig.tabs[0].songIds.size(), 28u);
    EXPECT_EQ(c->conditionPerfectScore.listCombo, (std::vector<int32_t>{1, 2}));
    // A key that is present counts even when its list is empty: here the default tab is replaced
    // by no tabs at all.
    EXPECT_TRUE(RemoteConfigService::Read("{\"tabConfig\":{\"tabs\":[]}}")->tabConfig.tabs.empty());
}

TEST(RemoteConfigService, SecondInstanceNeitherLoadsNorFetches) {
    ConfigStart start;
    start.Create();
    FakeRemoteConfig other;
    LogCapture log;
    // The second service gets a back end of its own, so that a fetch made by it would show in
    // other.fetchCount and not be mixed with the first one's.
    auto* second = platform::Node::Create("second")->AddComponent<RemoteConfigService>(&other);
    EXPECT_TRUE(log.Contains("RemoteConfigService should have only 1 instance!"));
    EXPECT_EQ(RemoteConfigService::Instance, start.service);
    EXPECT_EQ(other.fetchCount, 0);
    EXPECT_FALSE(second->initCompleted);
}

TEST(RemoteConfigService, DependenciesAreFixedOrTheFetchIsSkipped) {
    {
        ConfigStart start;
        // The first check fails, one repair is tried, and as that reports Available the fetch goes
        // ahead, all within Create.
        start.remote.dependencies = platform::DependencyStatus::UnavailableUpdating;
        start.remote.afterFix = platform::DependencyStatus::Available;
        start.Create();
        EXPECT_EQ(start.remote.fixCount, 1);
        EXPECT_EQ(start.remote.fetchCount, 1);
    }
    {
        ConfigStart start;
        // Here the repair leaves the state unchanged, so the log names that state and no fetch is
        // started.
        start.remote.dependencies = platform::DependencyStatus::UnavailableMissing;
        start.remote.afterFix = platform::DependencyStatus::UnavailableMissing;
        LogCapture log;
        start.Create();
        EXPECT_EQ(start.remote.fetchCount, 0);
        EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    }
}

TEST(RestRemoteConfig, FetchPostsTheInstanceIdAndListsKeysInAnswerOrder) {
    TempDataDir dir;
    platform::Engine engine;
    FakeHttp http(engine);
    platform::RestRemoteConfig::Settings settings;
    settings.fetchUrl = "http://rc.test/fetch";
    settings.apiKey = "k123";
    settings.appInstanceId = "device-1";
    platform::RestRemoteConfig rest(settings);
    EXPECT_EQ(rest.CheckDependencies(), platform::DependencyStatus::Available);
    // Each entry is a string that holds JSON text, hence the escaped quotes: once the answer is
    // parsed, activeTabs is a list written as text.
    http.answers[settings.fetchUrl] = FakeHttp::Answer::Ok(
        R"({"entries":{"showFullAdsAtSongStart":"4","activeTabs":"[\"mp3\"]"},"state":"UPDATE"})");

    std::optional<FetchOutcome> outcome;
    rest.Fetch(0, [&](FetchOutcome o) { outcome = o; });
    rest.Poll();  // sends
    ASSERT_EQ(http.started.size(), 1u);
    const auto& request = *http.started[0];
    EXPECT_EQ(request.method(), platform::HttpRequest::Method::Post);
    EXPECT_EQ(request.headers().at("X-Goog-Api-Key"), "k123");
    // Addresses easily end up in logs, so the key must travel in the header and not in the URL.
    EXPECT_EQ(request.url().find("k123"), std::string::npos);
    auto body = platform::ParseJsonText(request.requestBody());
    ASSERT_TRUE(body.ok());
    EXPECT_EQ((*body)["appInstanceId"], "device-1");
    // The fake web delivers its answer first; the Poll of the back end after it reads that answer
    // and calls the callback. In the other order the outcome would not be set yet.
    http.Poll();
    rest.Poll();
    ASSERT_EQ(outcome, FetchOutcome::Completed);
    EXPECT_EQ(rest.lastFetchStatus(), LastFetchStatus::Success);
    EXPECT_TRUE(rest.Keys().empty());  // not yet activated
    EXPECT_TRUE(rest.Activate());
    // The order is that of the answer. Sorted by name, activeTabs would come first.
    EXPECT_EQ(rest.Keys(), (std::vector<std::string>{"showFullAdsAtSongStart", "activeTabs"}));
    EXPECT_EQ(rest.GetString("activeTabs"), "[\"mp3\"]");
}

TEST(RestRemoteConfig, FailuresAndMissingSettings) {
    TempDataDir dir;
    platform::Engine engine;
    FakeHttp http(engine);
    // Empty settings are reported as a missing dependency, the state in which the service skips
    // its fetch.
    EXPECT_EQ(platform::RestRemoteConfig({}).CheckDependencies(),
              platform::DependencyStatus::UnavailableMissing);
    // Three kinds of failure must look the same to the caller: an HTTP error, a body that does not
    // parse, and valid JSON that has a state but no entries.
    for (auto answer : {FakeHttp::Answer::Status(500), FakeHttp::Answer::Ok("not json"),
                        FakeHttp::Answer::Ok(R"({"state":"INSTANCE_STATE_UNSPECIFIED"})")}) {
        platform::RestRemoteConfig::Settings settings;
        settings.fetchUrl = "http://rc.test/fetch";
        platform::RestRemoteConfig rest(settings);
        http.answers[settings.fetchUrl] = answer;
        std::optional<FetchOutcome> outcome;
        rest.Fetch(0, [&](FetchOutcome o) { outcome = o; });
        rest.Poll();
        http.Poll();
        rest.Poll();
        EXPECT_EQ(outcome, FetchOutcome::Faulted);
        EXPECT_EQ(rest.lastFetchStatus(), LastFetchStatus::Failure);
    }
}

// Start-up waits for the fetch only while values may still come.
TEST(RemoteConfigService, NoServiceOrAnAnswerWithoutValuesEndsTheWaitAtOnce) {
    {
        ConfigStart start;  // no back end installed at all
        ASSERT_EQ(platform::RemoteConfigBackend::Current(), nullptr);
        platform::Node* node = platform::Node::Create("config");
        node->AddComponent<gc::MainThread>();
        // The service was given no back end and finds none installed, so the flag is set before
        // AddComponent returns and no frame is needed.
        EXPECT_TRUE(node->AddComponent<RemoteConfigService>()->fetchUnavailable);
    }
    {
        ConfigStart start;  // configured nowhere: the dependency fix fails on its worker thread
        start.remote.dependencies = platform::DependencyStatus::UnavailableMissing;
        start.remote.afterFix = platform::DependencyStatus::UnavailableMissing;
        start.Create();
        // The failed repair is reported from another thread, so frames have to pass before the
        // flag can be seen.
        start.engine.RunFrames(2);
        EXPECT_TRUE(start.service->fetchUnavailable);
        EXPECT_FALSE(start.service->initCompleted);
    }
    {
        ConfigStart start;  // an answer with no entries
        start.Create();
        // While the fetch is open values may still come, so the flag must stay false and the wait
        // must go on.
        EXPECT_FALSE(start.service->fetchUnavailable);
        start.FinishFetch();
        // The two flags are the two ways the wait can end: this one says that no values will come,
        // and initCompleted says that values were applied.
        EXPECT_TRUE(start.service->fetchUnavailable);
        EXPECT_FALSE(start.service->initCompleted);
        EXPECT_EQ(start.announced, 0);
        EXPECT_FALSE(start.Stored().has_value());
    }
    {
        ConfigStart start;  // values: applied, and the wait ends on initCompleted as before
        start.remote.values = {{"maxContinueCount", "3"}};
        start.Create();
        start.FinishFetch();
        EXPECT_TRUE(start.service->initCompleted);
        EXPECT_FALSE(start.service->fetchUnavailable);
    }
}

// Remote values are outside input: ones outside their meaning fall back to the defaults, with a
// warning, whether they come from the fetch or from the stored copy of an earlier one.
TEST(RemoteConfigService, ValuesOutsideTheirMeaningAreRejected) {
    // Each value below is JSON of the right type, so the answer as a whole can be read and only
    // the one field falls back. That differs from a value of the wrong type, which discards the
    // whole answer.
    struct Case {
        const char* key;
        const char* value;
    };
    const Case bad[] = {
        {"bonusDiamondPercent", "7"},
        {"bonusDiamondPercent", "-0.5"},
        {"maxContinueCount", "-7"},
        {"showFullAdsAtSongStart", "-1"},
        {"songUrl", "\"file:///etc/passwd\""},
        {"songUrl", "\"ftp://host/songs.txt\""},
        {"songUrl", "\"http:///no-host\""},
        {"localizeUrl", "\"/data/Configs/localization.txt\""},
        {"freeReviveItemConfig", "{\"listFreeReviveItem\":[{\"location\":\"hot\",\"index\":-3}]}"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        ConfigStart start;
        // A good value goes along with the bad one, to show that rejecting one key leaves the
        // others alone.
        start.remote.values = {{c.key, c.value}, {"maxContinueCount", "3"}};
        // When the bad key is maxContinueCount itself, the good entry is dropped again, as the
        // same key would otherwise be sent twice.
        if (std::string(c.key) == "maxContinueCount") start.remote.values.pop_back();
        LogCapture log;
        start.Create();
        start.FinishFetch();
        RemoteConfig expected;
        if (std::string(c.key) != "maxContinueCount") expected.maxContinueCount = 3;  // good values stay
        EXPECT_EQ(Json(start.service->remoteConfig), Json(expected));
        // The capture began before Create, so this covers the whole start: one bad value gives
        // exactly one warning.
        EXPECT_EQ(log.Texts(platform::LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(start.service->initCompleted);

        // The next start reads the stored copy, the bad value in it: checked again.
        EXPECT_NE(start.Stored()->find(c.value), std::string::npos);
        // The old service must be gone before Create, or the new one would be turned away as a
        // second instance.
        platform::DestroyImmediate(start.service->node());
        start.remote.outcome = FetchOutcome::Faulted;
        start.Create();
        // This start's fetch is never finished, so the result comes from the stored copy alone and
        // must match what the first start ended with.
        EXPECT_EQ(Json(start.service->remoteConfig), Json(expected));
    }
    ConfigStart start;
    // The limits themselves are allowed: 1 for the percentage, where 7 was too much, and 0 for the
    // count, where -7 was too little. The scheme of the address is matched without regard to case,
    // and the text is kept as sent.
    start.remote.values = {{"bonusDiamondPercent", "1"},
                           {"maxContinueCount", "0"},
                           {"songUrl", "\"HTTPS://cdn.example/s.txt\""}};
    LogCapture log;
    start.Create();
    start.FinishFetch();
    EXPECT_TRUE(log.Texts(platform::LogLevel::Warning).empty());  // the edges are fine
    EXPECT_EQ(start.service->remoteConfig.bonusDiamondPercent, 1.0f);
    EXPECT_EQ(start.service->remoteConfig.songUrl, "HTTPS://cdn.example/s.txt");
}
