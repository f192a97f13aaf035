// The cloud sync against the real backend that scripts/cloud.sh starts (TILES_CLOUD_URL and the keys
// in the environment), and against stand-ins for a backend that is down, slow or failing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <random>
#include <thread>

#include "online/CloudEachSongLeaderboard.h"
#include "platform/core/Log.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/serial/Json.h"
#include "platform/services/desktop/ParseRestClient.h"
#include "session/CloudLoginModel.h"
#include "session/LocalParserInitialize.h"
#include "support/CloudSyncHarness.h"

using platform::CloudAnswer;
using platform::CloudSettings;
using platform::Json;
using platform::LogCapture;
using platform::ParseRestClient;

namespace {

// An unset or empty TILES_CLOUD_URL means that no backend runs. The variable only serves as the
// switch here; the settings are taken from CloudSettings::FromBuild.
std::optional<CloudSettings> RunningBackend() {
    const char* url = std::getenv("TILES_CLOUD_URL");
    if (!url || !*url) return std::nullopt;
    return CloudSettings::FromBuild();
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and must
// end the test itself. It also leaves backendSettings in the test's scope.
#define REQUIRE_BACKEND()                    \
    auto backendSettings = RunningBackend(); \
    if (!backendSettings) GTEST_SKIP() << "no cloud backend running (start it with scripts/cloud.sh start)"

// Names no other test run uses: release and sanitizer runs share one backend.
std::string Unique(const std::string& what) {
    static std::mt19937_64 rng{std::random_device{}()};
    return "it-" + what + "-" + std::to_string(rng());
}
int32_t UniqueSongId() {
    static std::mt19937 rng{std::random_device{}()};
    // The remainder is at most 999999999, so ids run from 1000000 to 1000999999. That fits an
    // int32_t and leaves room for a test to add one.
    return 1000000 + static_cast<int32_t>(rng() % 1000000000);
}

// Makes a blocking call out of one with a callback. No frame is run during the wait, so the client
// has to answer from another thread, and just once, as a second set_value would throw. The
// callback may refer to the local promise because get() does not return before it has been set.
CloudAnswer CallAndWait(platform::CloudFunctions& client, const std::string& name, Json params) {
    std::promise<CloudAnswer> done;
    auto answer = done.get_future();
    client.CallFunction(name, std::move(params), [&](CloudAnswer a) { done.set_value(std::move(a)); });
    return answer.get();
}

// The harness with the real client installed.
struct Live : CloudSyncHarness {
    ParseRestClient client{4};
    // Read after the harness base is built and before the constructor body installs client, so it
    // holds whatever the harness had in place.
    platform::CloudFunctions* previous = platform::CloudFunctions::Current();
    explicit Live(const CloudSettings& settings) {
        client.Initialize(settings);
        platform::CloudFunctions::SetCurrent(&client);
    }
    // The destructor body runs before the members are destroyed, so the current pointer is moved
    // off client while client still exists.
    ~Live() { platform::CloudFunctions::SetCurrent(previous); }

    // Runs frames until n outcomes have come in or the time is up. n is the total since the
    // harness was built, so the wait for a second link passes 2.
    bool WaitOutcomes(size_t n, double seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (outcomes.size() < n && std::chrono::steady_clock::now() < end) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return outcomes.size() >= n;
    }
    // The backend's copy of the account, read with a Login that changes nothing for it.
    std::optional<UserDataModel> CloudCopy(const std::string& facebookId) {
        UserDataModel probe;
        probe.facebook_id = facebookId;
        CloudAnswer a = CallAndWait(client, "Login", {{"user_data_raw", platform::ToJsonText(probe)}});
        CloudLoginModel m;
        // Code 2 is the answer for an account that was already there. For an unknown id the probe
        // itself creates the account and this returns nullopt, so a second probe of that id would
        // find one.
        if (!a.ok() || !platform::FromJson(*a.result, m).ok() || m.result_code != 2 || !m.data)
            return std::nullopt;
        return *m.data;
    }
    // Waits until the backend's copy reaches `index` (uploads complete off the main thread).
    bool WaitCloudIndex(const std::string& facebookId, int32_t index) {
        // Up to 300 tries with a pause of 10 ms, so at least three seconds before giving up. The
        // index must match exactly; a test with several uploads therefore waits for each one
        // before it starts the next.
        for (int i = 0; i < 300; ++i) {
            engine.Frame();
            if (auto c = CloudCopy(facebookId); c && c->index_update == index) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// Shows the index rule the other tests rely on: the backend stores the index it was sent plus one.
// A device at 0 and a cloud copy at 1 are therefore in step.
TEST(CloudBackend, FirstLinkOfANewPlayer) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const FBProfile who{Unique("new"), "Nina", "nina@example.com"};
    h.live().diamond = 31;
    h.LogIn(who);
    ASSERT_TRUE(h.WaitOutcomes(1));
    EXPECT_EQ(h.outcomes, std::vector<bool>{true});
    EXPECT_TRUE(h.popups.empty());
    EXPECT_EQ(h.live().index_update, 0);
    auto cloud = h.CloudCopy(who.id);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->diamond, 31);
    EXPECT_EQ(cloud->index_update, 1);  // one ahead: in step
    EXPECT_EQ(cloud->profile->email.get(), "nina@example.com");
}

// Each round makes a fresh account with 77 diamonds from device-A and then logs in from device-B,
// which has 5. Confirming takes over the cloud copy, device name included, and saves it. Declining
// keeps the 5 diamonds, clears the Facebook id and logs out of Facebook once.
TEST(CloudBackend, ASecondDeviceIsAskedBeforeTakingTheCloudCopy) {
    REQUIRE_BACKEND();
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "declined");
        const FBProfile who{Unique("second"), "Sam", "sam@example.com"};
        {
            // The inner block ends this harness before the second is built, so the current client
            // is put back before the next one is installed.
            Live first(*backendSettings);
            first.live().diamond = 77;
            first.live().device_sync_name = "device-A";
            first.LogIn(who);
            ASSERT_TRUE(first.WaitOutcomes(1));
        }
        Live second(*backendSettings);
        second.live().diamond = 5;
        second.live().device_sync_name = "device-B";
        // Set before LogIn, because the popup is answered while the login runs.
        second.popupAnswer = confirm;
        second.LogIn(who);
        ASSERT_TRUE(second.WaitOutcomes(1));
        ASSERT_EQ(second.popups.size(), 1u);
        EXPECT_EQ(second.popups[0].title, "NOTICE");
        EXPECT_EQ(second.outcomes, std::vector<bool>{confirm});
        if (confirm) {
            EXPECT_EQ(second.live().diamond, 77);
            EXPECT_EQ(second.live().index_update, 0);  // the cloud's 1, one lower
            EXPECT_EQ(second.live().device_sync_name.get(), "device-A");
            EXPECT_EQ(second.Stored().diamond, 77);
        } else {
            EXPECT_EQ(second.live().diamond, 5);
            EXPECT_EQ(second.live().facebook_id.get(), "");
            EXPECT_EQ(second.facebook.logOuts, 1);
        }
    }
}

// Going to the background raises the device's index from 0 to 1 and uploads it, and the cloud
// stores 2. The second link then finds the same device with the cloud exactly one ahead, so it
// succeeds without a popup and the index ends at 1 again.
TEST(CloudBackend, ReloginOnTheSameDeviceAfterAnUploadAsksNothing) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const FBProfile who{Unique("same"), "Lee", ""};
    h.LogIn(who);
    ASSERT_TRUE(h.WaitOutcomes(1));
    h.live().diamond = 55;
    h.GoToBackground();
    EXPECT_EQ(h.live().index_update, 1);
    ASSERT_TRUE(h.WaitCloudIndex(who.id, 2));
    EXPECT_EQ(h.CloudCopy(who.id)->diamond, 55);

    LogCapture log;
    h.store->LinkFacebookDataToParse(h.Record());
    ASSERT_TRUE(h.WaitOutcomes(2));
    EXPECT_EQ(h.outcomes.back(), true);
    EXPECT_TRUE(h.popups.empty());
    // The final values alone would not show which path the link took, so its log line is checked
    // too.
    EXPECT_TRUE(log.Contains("Sync cung 1 device"));
    EXPECT_EQ(h.live().index_update, 1);
    EXPECT_EQ(h.live().diamond, 55);
}

// Two uploads bring the device to 2 and the cloud to 3. Setting the device back to 1 makes the gap
// 2 where 1 is in step, so the popup appears although the device is the same. After confirming,
// the device holds the cloud's index less one: 3 - 1 = 2.
TEST(CloudBackend, ACloudCopyTwoAheadAsksFirst) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const FBProfile who{Unique("ahead"), "Kim", ""};
    h.LogIn(who);
    ASSERT_TRUE(h.WaitOutcomes(1));
    h.GoToBackground();
    ASSERT_TRUE(h.WaitCloudIndex(who.id, 2));
    h.GoToBackground();
    ASSERT_TRUE(h.WaitCloudIndex(who.id, 3));
    h.live().index_update = 1;  // this device missed an upload of its own
    h.popupAnswer = true;
    h.store->LinkFacebookDataToParse(h.Record());
    ASSERT_TRUE(h.WaitOutcomes(2));
    EXPECT_EQ(h.popups.size(), 1u);
    EXPECT_EQ(h.live().index_update, 2);
}

TEST(CloudBackend, AnOlderDeviceCannotOverwriteNewerProgress) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const FBProfile who{Unique("older"), "Ola", ""};
    h.LogIn(who);
    ASSERT_TRUE(h.WaitOutcomes(1));
    h.live().index_update = 5;
    h.live().diamond = 500;
    h.GoToBackground();  // sends 6
    ASSERT_TRUE(h.WaitCloudIndex(who.id, 7));
    // Copied from the live profile, so the upload differs only in its lower index and its
    // diamonds.
    UserDataModel stale = h.live();
    stale.index_update = 3;
    stale.diamond = 1;
    CloudAnswer a = CallAndWait(h.client, "UpdateUserData", {{"user_data_raw", platform::ToJsonText(stale)}});
    ASSERT_FALSE(a.ok());
    // 141 is Parse's code for an error raised by a cloud function: the stale upload is refused
    // openly, not ignored.
    EXPECT_EQ(a.error.code, 141);
    EXPECT_EQ(h.CloudCopy(who.id)->diamond, 500);
}

// Sends indexes 20 down to 1 with 119 down to 100 diamonds, without waiting in between. They may
// land in any order, but the copy with index 20 must remain, stored as 21 with 119 diamonds. An
// older upload may be accepted or refused depending on when it lands, so the single answers are
// not checked.
TEST(CloudBackend, ConcurrentUploadsKeepTheNewestCopy) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const FBProfile who{Unique("concurrent"), "Cy", ""};
    h.LogIn(who);
    ASSERT_TRUE(h.WaitOutcomes(1));
    ParseRestClient many(20);
    many.Initialize(*backendSettings);
    // Sized once and not grown afterwards, since each callback keeps a reference to its element.
    std::vector<std::promise<CloudAnswer>> promises(20);
    std::vector<std::future<CloudAnswer>> answers;
    for (int i = 19; i >= 0; --i) {  // newest first: every older one must lose
        UserDataModel upload = h.live();
        upload.index_update = 1 + i;
        upload.diamond = 100 + i;
        answers.push_back(promises[static_cast<size_t>(i)].get_future());
        many.CallFunction(
            "UpdateUserData", {{"user_data_raw", platform::ToJsonText(upload)}},
            [&p = promises[static_cast<size_t>(i)]](CloudAnswer a) { p.set_value(std::move(a)); });
    }
    // Every callback must have run before the cloud copy is read, and before the promises go out
    // of scope.
    for (auto& f : answers) f.wait();
    auto cloud = h.CloudCopy(who.id);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->index_update, 21);
    EXPECT_EQ(cloud->diamond, 119);
}

TEST(CloudBackend, UploadsOnlyWhileLinked) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const std::string id = Unique("unlinked");
    h.live().facebook_id = id;  // an id without a Facebook session is no link
    h.GoToBackground();
    // Extra frames give an upload that should not happen the chance to start before the checks.
    h.Pump(20);
    EXPECT_EQ(h.live().index_update, 0);
    EXPECT_FALSE(h.CloudCopy(id));  // no account yet (the probe's own login makes one)
}

TEST(CloudBackend, BestScoreOfZeroSendsNothing) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const FBProfile who{Unique("score"), "Bo", ""};
    h.LogIn(who);
    ASSERT_TRUE(h.WaitOutcomes(1));
    // Two neighbouring ids from one draw are sure to differ, which two separate draws would not
    // be.
    const int32_t silent = UniqueSongId(), sent = silent + 1;
    LocalParserInitialize::UpdateBestScore(silent, 0);
    LocalParserInitialize::UpdateBestScore(sent, 120);
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a lambda
    // that returns a board.
    auto rowsOf = [&](int32_t song) {
        CloudAnswer a = CallAndWait(h.client, "GetEachSongRanking", {{"song_id", song}});
        CloudEachSongLeaderboard board;
        EXPECT_TRUE(a.ok() && platform::FromJson(*a.result, board).ok()) << a.error.message;
        return board;
    };
    CloudEachSongLeaderboard board;
    // A score upload reports no outcome to the harness, so the ranking is asked again until the
    // row appears.
    for (int i = 0; i < 300 && board.Count() == 0; ++i) {
        board = rowsOf(sent);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(board.Count(), 1);
    EXPECT_EQ(board.data->at(0).score, 120);
    EXPECT_EQ(board.data->at(0).facebook_id.get(), who.id);
    // Asked only after the later score has shown up, so a row for the earlier song would have had
    // time to arrive as well.
    EXPECT_EQ(rowsOf(silent).Count(), 0);
}

// All fifty logins carry the same unknown id. One of them must create the account and the other 49
// must find it, however the backend interleaves them.
TEST(CloudBackend, FiftyParallelFirstLoginsMakeOneAccount) {
    REQUIRE_BACKEND();
    ParseRestClient client(50);
    client.Initialize(*backendSettings);
    UserDataModel profile;
    profile.facebook_id = Unique("race");
    const std::string raw = platform::ToJsonText(profile);
    std::vector<std::promise<CloudAnswer>> promises(50);
    std::vector<std::future<CloudAnswer>> answers;
    for (auto& p : promises) {
        answers.push_back(p.get_future());
        client.CallFunction("Login", {{"user_data_raw", raw}},
                            [&p](CloudAnswer a) { p.set_value(std::move(a)); });
    }
    int created = 0, existing = 0;
    for (auto& f : answers) {
        CloudAnswer a = f.get();
        ASSERT_TRUE(a.ok()) << a.error.message;
        CloudLoginModel m;
        ASSERT_TRUE(platform::FromJson(*a.result, m).ok());
        // Each answer adds 0 or 1 to either count, so a login that neither made nor found the
        // account would leave the sum below 50.
        created += m.is_new;
        existing += m.result_code == 2;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(existing, 49);
}

// Besides the two cases with no usable profile text and the one that is not JSON, each case starts
// from a complete profile and changes one thing, so the refusal can be traced to that change. All
// of those share one id, which lets the good login at the end show whether any was stored.
TEST(CloudBackend, BadInputIsAClearErrorAndStoresNothing) {
    REQUIRE_BACKEND();
    Live h(*backendSettings);
    const std::string id = Unique("bad");
    // Returns the changed profile as text, because user_data_raw carries JSON inside a string and
    // not a nested object.
    auto profileWith = [&](const std::function<void(Json&)>& change) {
        UserDataModel m;
        m.facebook_id = id;
        Json j = platform::ToJson(m);
        change(j);
        return j.dump();
    };
    const std::pair<const char*, Json> cases[] = {
        {"no profile", Json::object()},
        {"profile not text", {{"user_data_raw", 5}}},
        {"not JSON", {{"user_data_raw", "{nope"}}},
        {"member missing", {{"user_data_raw", profileWith([](Json& j) { j.erase("diamond"); })}}},
        {"wrong type", {{"user_data_raw", profileWith([](Json& j) { j["exp"] = "lots"; })}}},
        {"out of range", {{"user_data_raw", profileWith([](Json& j) { j["diamond"] = 1e12; })}}},
        {"star above 6",
         {{"user_data_raw", profileWith([](Json& j) {
               j["song_data"] = Json::array({{{"id", 1}, {"score", 1}, {"star", 9}, {"total_tile", 1}}});
           })}}},
        {"song twice", {{"user_data_raw", profileWith([](Json& j) {
                             Json song = {{"id", 1}, {"score", 1}, {"star", 1}, {"total_tile", 1}};
                             // Each entry is valid by itself; only the repeated id is wrong.
                             j["song_data"] = Json::array({song, song});
                         })}}},
        {"too large",
         {{"user_data_raw", profileWith([](Json& j) { j["email"] = std::string(600000, 'x'); })}}},
    };
    for (const auto& [name, params] : cases) {
        SCOPED_TRACE(name);
        CloudAnswer a = CallAndWait(h.client, "Login", params);
        ASSERT_FALSE(a.ok());
        EXPECT_EQ(a.error.code, 141);
        // With position 0, rfind can match only at the very start, so this checks that the message
        // begins with the function's name.
        EXPECT_EQ(a.error.message.rfind("Login: ", 0), 0u) << a.error.message;
    }
    // Nothing was stored: the first good login still makes the account.
    CloudAnswer good = CallAndWait(h.client, "Login", {{"user_data_raw", profileWith([](Json&) {})}});
    ASSERT_TRUE(good.ok()) << good.error.message;
    EXPECT_EQ((*good.result)["is_new"], true);

    // Paging values out of range are adjusted, not refused: -5 and 5000 still succeed, with at
    // most 100 rows and an index_me of at least 1. A missing song_id, by contrast, is an error.
    CloudAnswer ranking = CallAndWait(h.client, "GetGlobalRanking",
                                      {{"skip_index", -5}, {"limit", 5000}, {"total_ranking", 0}});
    ASSERT_TRUE(ranking.ok()) << ranking.error.message;
    EXPECT_LE((*ranking.result)["data"].size(), 100u);
    EXPECT_GE((*ranking.result)["index_me"].get<int>(), 1);
    EXPECT_EQ(CallAndWait(h.client, "GetEachSongRanking", Json::object()).error.code, 141);
}

// Down, slow, refused and failing backends: the link is refused once and the profile stays as it was.
TEST(CloudBackend, AFailingBackendRefusesTheLinkOnceAndLeavesTheProfile) {
    TempDir root;
    platform::ContentServer standIn(root.path());
    standIn.Handle("POST", "/fail/functions/Login", [](const platform::ContentServer::Request&) {
        return platform::ContentServer::Response{500, R"({"code":1,"error":"Internal server error."})",
                                                 "application/json"};
    });
    ASSERT_TRUE(standIn.Start().ok());
    // Requests under this path get no answer, so the link ends through the client's own time
    // limit, 0.5 in the slow case against 5 in the others.
    standIn.AddFault({.path = "/slow/", .hang = true});

    std::vector<std::pair<std::string, CloudSettings>> cases = {
        {"down", {"http://127.0.0.1:1/parse", "tiles", "key", 5}},
        {"slow past the time-out", {standIn.Url("/slow"), "tiles", "key", 0.5f}},
        {"500", {standIn.Url("/fail"), "tiles", "key", 5}},
    };
    // The wrong key needs the real backend to refuse it, so this case joins only when one is
    // running; the other three run without it.
    if (auto s = RunningBackend()) {
        s->clientKey = "not-the-key";
        cases.push_back({"403", *s});
    }
    for (const auto& [name, settings] : cases) {
        SCOPED_TRACE(name);
        Live h(settings);
        const FBProfile who{Unique("fail"), "F", ""};
        // The Facebook data goes in before the snapshot below, so the comparison shows only what
        // the failed link itself would change.
        h.live().AppendDataFacebook(&who);
        h.live().diamond = 12;
        // Comparing the whole profile as text catches a change in any field that is saved, not
        // just in the diamonds.
        const std::string before = platform::ToJsonText(h.live());
        LogCapture log;
        h.store->LinkFacebookDataToParse(h.Record());
        ASSERT_TRUE(h.WaitOutcomes(1));
        // Further frames after the first outcome, so that a second refusal or a late change to the
        // profile would show in the checks below.
        h.Pump(10);
        EXPECT_EQ(h.outcomes, std::vector<bool>{false});
        EXPECT_TRUE(log.Contains("error login parse"));
        EXPECT_EQ(platform::ToJsonText(h.live()), before);
        EXPECT_TRUE(h.popups.empty());
    }
}

}  // namespace
