/*
 * Checks how the local profile is linked to a Facebook account and kept in step with a cloud copy,
 * and how rankings and best scores are requested. Each test scripts the fake backend's answers,
 * acts through the store or the parser component, and pumps the engine so that answers are
 * delivered. Results are read from the live profile, the stored one, the recorded backend calls,
 * the popups and the callback outcomes. The index_update counter and the device name together
 * decide whether a cloud copy is taken silently or after a question.
 */
#include <gtest/gtest.h>

#include "online/CloudEachSongLeaderboard.h"
#include "online/CloudLeaderboard.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"
#include "session/LocalParserInitialize.h"
#include "support/CloudSyncHarness.h"
#include "support/FakeCloudFunctions.h"

using platform::Json;
using platform::LogCapture;
using platform::LogLevel;

namespace {

const FBProfile kAnn{"fb-ann", "Ann", "ann@example.com"};

struct Sync : CloudSyncHarness {
    FakeCloudFunctions backend;

    // The profile the backend sends back: the live one with some changes.
    Json CloudCopy(int32_t indexUpdate, const std::string& device, int32_t diamond = 99) {
        UserDataModel copy = live();
        copy.AppendDataFacebook(&kAnn);
        copy.index_update = indexUpdate;
        copy.device_sync_name = device;
        copy.diamond = diamond;
        return platform::ToJson(copy);
    }
    // Calls other than Login succeed with an empty object, so they do not disturb a login test.
    // The answer is captured by value because the script runs after this method has returned.
    void AnswerLogin(platform::CloudAnswer answer) {
        backend.script = [answer](const std::string& name, const Json&) {
            return name == "Login" ? answer : FakeCloudFunctions::Result(Json::object());
        };
    }
    // The profile travels as JSON text inside a string parameter, not as a nested object, and so
    // is parsed a second time here. The index counts every backend call, the login included.
    // Unreadable text fails the test but still returns a default profile, so the remaining checks
    // can run.
    UserDataModel SentProfile(size_t call) {
        auto p = platform::FromJsonText<UserDataModel>(
            backend.calls.at(call).params["user_data_raw"].get<std::string>());
        EXPECT_TRUE(p) << p.error();
        return p ? *p : UserDataModel{};
    }
};

TEST(ProfileSync, FirstLinkOfANewPlayerKeepsTheLocalProfile) {
    Sync s;
    s.live().diamond = 42;
    s.live().index_update = 3;
    s.AnswerLogin(FakeCloudFunctions::Result({{"result_code", 0}, {"is_new", true}}));
    LogCapture log;
    s.LogIn(kAnn);
    s.Pump();

    ASSERT_EQ(s.backend.CountOf("Login"), 1u);
    // The Facebook identity is copied into the live profile before the login is sent, so the first
    // upload already carries it.
    const UserDataModel sent = s.SentProfile(0);
    EXPECT_EQ(sent.facebook_id.get(), "fb-ann");
    EXPECT_EQ(sent.profile->email.get(), "ann@example.com");
    EXPECT_EQ(s.outcomes, std::vector<bool>{true});
    EXPECT_TRUE(s.popups.empty());
    // A new account has nothing to take over: neither the diamonds nor the index change.
    EXPECT_EQ(s.live().diamond, 42);
    EXPECT_EQ(s.live().index_update, 3);
    EXPECT_TRUE(log.Contains("Is new user"));
}

// One row per way the backend can answer a login for an account it already holds.
struct LinkCase {
    const char* name;
    int cloudIndexAhead;  // cloud index_update minus the local one
    bool sameDevice;
    // The answer given to the popup; without a value the popup stays open.
    std::optional<bool> popupAnswer;
    bool popup;
    bool outcome;
    bool tookCloudCopy;
    // Whether the cloud copy also reached the stored profile, not just the live one.
    bool saved;
    // Whether the identity was wiped and Facebook logged out.
    bool unlinked;
};

TEST(ProfileSync, LinkDecisionForAnExistingAccount) {
    // In these rows the question is skipped just for the same device with the cloud one ahead.
    // That row's popup answer is false, so it would show if the answer were consulted. Its copy
    // goes live but is not saved, while a confirmed popup does both.
    const LinkCase cases[] = {
        {"second device, confirmed", 1, false, true, true, true, true, true, false},
        {"second device, declined", 1, false, false, true, false, false, false, true},
        {"same device in step", 1, true, true, false, true, true, false, false},
        {"same device, cloud two ahead", 2, true, true, true, true, true, true, false},
        {"same device, cloud level", 0, true, false, true, false, false, false, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sync s;
        s.live().index_update = 5;
        s.live().diamond = 10;
        s.popupAnswer = c.popupAnswer;
        const std::string device = c.sameDevice ? s.live().device_sync_name.get() : "other-device";
        // Without a device name the same-device rows would prove nothing.
        ASSERT_FALSE(s.live().device_sync_name->empty());
        s.AnswerLogin(FakeCloudFunctions::Result({{"result_code", 2},
                                                  {"is_new", false},
                                                  {"data", s.CloudCopy(5 + c.cloudIndexAhead, device, 99)}}));
        // Taken before the login, because the live 10 diamonds have not been saved; rows that save
        // nothing are compared with this.
        const UserDataModel storedBefore = s.Stored();
        LogCapture log;
        s.LogIn(kAnn);
        s.Pump();

        EXPECT_EQ(s.popups.size(), c.popup ? 1u : 0u);
        if (c.popup) {
            EXPECT_EQ(s.popups[0].title, "NOTICE");
            EXPECT_EQ(s.popups[0].message, "You have a acount in server.Do you want got it!!");
            EXPECT_TRUE(s.popups[0].isConfirm);
        } else {
            // The silent path leaves this one line at Error level although the link succeeds, and
            // the exact match also rules out other errors.
            EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Sync cung 1 device"});
        }
        EXPECT_EQ(s.outcomes, std::vector<bool>{c.outcome});
        EXPECT_EQ(s.live().diamond, c.tookCloudCopy ? 99 : 10);
        if (c.tookCloudCopy) {
            // The live index ends one below the cloud's. A cloud index of 7, two ahead of 5, gives
            // 6.
            EXPECT_EQ(s.live().index_update, 5 + c.cloudIndexAhead - 1);
        }
        EXPECT_EQ(s.Stored().diamond, c.saved ? 99 : storedBefore.diamond);
        EXPECT_EQ(s.live().facebook_id->empty(), c.unlinked);
        EXPECT_EQ(s.facebook.logOuts, c.unlinked ? 1 : 0);
        if (c.unlinked) {
            // Declining wipes the identity that was copied in before the login, but the index
            // stays at 5.
            EXPECT_EQ(s.live().profile->email.get(), "");
            EXPECT_EQ(s.live().index_update, 5);
        }
    }
}

TEST(ProfileSync, APopupLeftOpenHoldsTheCallback) {
    Sync s;
    s.popupAnswer.reset();
    s.AnswerLogin(FakeCloudFunctions::Result({{"result_code", 2}, {"data", s.CloudCopy(9, "elsewhere")}}));
    s.LogIn(kAnn);
    s.Pump();
    ASSERT_EQ(s.popups.size(), 1u);
    EXPECT_TRUE(s.outcomes.empty());
    // The caller hears nothing until the question is answered. The answer then takes effect at
    // once, without another pump, and the cloud's index 9 becomes 8.
    s.popups[0].onConfirmPopUpResponse(true);
    EXPECT_EQ(s.outcomes, std::vector<bool>{true});
    EXPECT_EQ(s.live().index_update, 8);
}

TEST(ProfileSync, AFailedOrUnreadableLoginRefusesTheLinkAndKeepsTheIdentity) {
    // Transport errors, answers of the wrong shape and well-formed answers that lack what they
    // promise end the same way: one false outcome, one kind of log line and no popup.
    const std::pair<const char*, platform::CloudAnswer> cases[] = {
        {"cloud error", FakeCloudFunctions::Error(400, 141, "Login: bad input")},
        {"unauthorized", FakeCloudFunctions::Error(403, 0, "unauthorized")},
        {"not an object", FakeCloudFunctions::Result("text")},
        {"wrong member type", FakeCloudFunctions::Result({{"result_code", "two"}})},
        {"account without a copy", FakeCloudFunctions::Result({{"result_code", 2}})},
        {"neither new nor a copy", FakeCloudFunctions::Result({{"result_code", 0}})},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        Sync s;
        s.live().diamond = 7;
        s.AnswerLogin(answer);
        LogCapture log;
        s.LogIn(kAnn);
        s.Pump();
        EXPECT_EQ(s.outcomes, std::vector<bool>{false});
        EXPECT_TRUE(log.Contains("error login parse"));
        EXPECT_TRUE(s.popups.empty());
        EXPECT_EQ(s.live().diamond, 7);
        EXPECT_EQ(s.live().facebook_id.get(), "fb-ann");  // copied in before the call; not undone
    }
}

TEST(ProfileSync, ARefusedFacebookLoginSendsNothing) {
    Sync s;
    // With no profile to hand over, the fake Facebook login counts as refused.
    s.facebook.profile.reset();
    s.store->LogInWithFacebook(s.Record());
    s.Pump();
    EXPECT_EQ(s.outcomes, std::vector<bool>{false});
    EXPECT_TRUE(s.backend.calls.empty());
}

TEST(ProfileSync, FBCallBackWithoutAProfileStillLinksTheLiveProfile) {
    Sync s;
    s.AnswerLogin(FakeCloudFunctions::Result({{"is_new", true}}));
    // A null profile leaves the identity untouched but does not stop the login, so the backend
    // receives an empty facebook_id and the link still succeeds.
    s.store->FBCallBack(nullptr, s.Record());
    s.Pump();
    ASSERT_EQ(s.backend.CountOf("Login"), 1u);
    EXPECT_EQ(s.SentProfile(0).facebook_id.get(), "");
    EXPECT_EQ(s.outcomes, std::vector<bool>{true});
}

TEST(ProfileSync, GoingToTheBackgroundUploadsOnlyWhileLinked) {
    Sync s;
    s.live().index_update = 4;
    // Not linked yet: nothing is sent, and the index must not move either, or it would run ahead
    // of the cloud.
    s.GoToBackground();
    EXPECT_EQ(s.backend.CountOf("UpdateUserData"), 0u);
    EXPECT_EQ(s.live().index_update, 4);

    s.AnswerLogin(FakeCloudFunctions::Result({{"is_new", true}}));
    s.LogIn(kAnn);
    s.Pump();
    LogCapture log;
    // The index is raised before the profile is sent, so each upload carries the new value: 4
    // becomes 5 for the first and 6 for the second. The second raise does not alter what the first
    // one sent.
    s.GoToBackground();
    s.GoToBackground();
    s.Pump();
    ASSERT_EQ(s.backend.CountOf("UpdateUserData"), 2u);
    EXPECT_EQ(s.live().index_update, 6);
    // Call 0 was the login, so the uploads are calls 1 and 2.
    EXPECT_EQ(s.SentProfile(1).index_update, 5);
    EXPECT_EQ(s.SentProfile(2).index_update, 6);
    EXPECT_EQ(log.Count("update data"), 2u);

    s.facebook.loggedIn = false;  // the Facebook session ended elsewhere
    s.GoToBackground();
    EXPECT_EQ(s.backend.CountOf("UpdateUserData"), 2u);
}

TEST(ProfileSync, AFailedUploadKeepsTheRaisedIndex) {
    Sync s;
    s.AnswerLogin(FakeCloudFunctions::Result({{"is_new", true}}));
    s.LogIn(kAnn);
    s.Pump();
    // Replaces the login script once the link is made, so that the upload is what fails.
    s.backend.script = [](const std::string&, const Json&) {
        return FakeCloudFunctions::Error(500, 1, "db down");
    };
    s.GoToBackground();
    s.Pump();
    // The index went up before the request left and is not taken back on failure.
    EXPECT_EQ(s.live().index_update, 1);
}

TEST(ProfileSync, UnlinkForgetsOnlyTheIdentity) {
    Sync s;
    s.live().AppendDataFacebook(&kAnn);
    // The profile has two email members. Unlinking clears the one inside profile, which came from
    // Facebook, and keeps this one along with the progress.
    s.live().email = "kept@example.com";
    s.live().diamond = 33;
    s.live().exp = 500;
    s.facebook.loggedIn = true;
    s.store->UnlinkFBAndParse();
    EXPECT_EQ(s.live().facebook_id.get(), "");
    EXPECT_EQ(s.live().facebook_name.get(), "");
    EXPECT_EQ(s.live().profile->facebook_id.get(), "");
    EXPECT_EQ(s.live().profile->facebook_name.get(), "");
    EXPECT_EQ(s.live().profile->email.get(), "");
    EXPECT_EQ(s.live().email.get(), "kept@example.com");
    EXPECT_EQ(s.live().diamond, 33);
    EXPECT_EQ(s.live().exp, 500);
    EXPECT_FALSE(s.facebook.loggedIn);
    EXPECT_TRUE(s.backend.calls.empty());
}

TEST(ProfileSync, AppendDataFacebookCopiesTheIdentityButNotTheTopLevelEmail) {
    UserDataModel m;
    m.email = "top@example.com";
    // The type has to be spelled out because it cannot be deduced from nullptr. A null source
    // changes nothing.
    m.AppendDataFacebook<FBProfile>(nullptr);
    EXPECT_EQ(m.facebook_id.get(), "");
    m.AppendDataFacebook(&kAnn);
    EXPECT_EQ(m.facebook_id.get(), "fb-ann");
    EXPECT_EQ(m.facebook_name.get(), "Ann");
    EXPECT_EQ(m.profile->facebook_id.get(), "fb-ann");
    EXPECT_EQ(m.profile->facebook_name.get(), "Ann");
    EXPECT_EQ(m.profile->email.get(), "ann@example.com");
    EXPECT_EQ(m.email.get(), "top@example.com");
}

TEST(LocalParserInitialize, StartsTheClientOnceAndForwardsPauses) {
    Sync s;
    platform::Node* node = platform::Node::Create("Parse");
    auto* init = node->AddComponent<LocalParserInitialize>();
    // Settings have to be in place before the first pump, which is when the component starts the
    // client with them.
    init->settings.applicationId = "app";
    init->settings.clientKey = "key";
    init->OnApplicationPause(true);  // not started yet: nothing
    EXPECT_TRUE(s.backend.pauses.empty());
    LogCapture log;
    s.Pump(2);
    EXPECT_TRUE(init->isInit);
    EXPECT_EQ(s.backend.initializeCount, 1);
    EXPECT_EQ(s.backend.settings.applicationId, "app");
    EXPECT_TRUE(log.Contains("device : " + platform::Storage::DeviceUniqueIdentifier()));
    // A repeated Init does nothing; the client must not be started twice.
    init->Init();
    EXPECT_EQ(s.backend.initializeCount, 1);
    s.GoToBackground();
    // One trip to the background is a pause followed by a resume. The pause made before the start
    // is not replayed.
    EXPECT_EQ(s.backend.pauses, (std::vector<bool>{true, false}));
}

TEST(LocalParserInitialize, GlobalRankingSendsTheRankingValueAndReadsTheRows) {
    Sync s;
    s.live().exp = 300;
    // The six-star song contributes 30000, and with exp 300 that makes the 30300 expected below.
    // The stored 777 is set to show that it is not used while unlinked.
    s.live().UpdateSongPlayed(1, 10, 6, 5);
    s.live().total_ranking = 777;
    s.backend.script = [](const std::string&, const Json&) {
        return FakeCloudFunctions::Result(
            {{"index_me", 4},
             {"data", Json::array({{{"facebook_id", "a"}, {"total_crown", 3}, {"extra_key", 1}}})}});
    };
    std::shared_ptr<CloudLeaderboard> board;
    LocalParserInitialize::GetTopLeaderBoard([&](std::shared_ptr<CloudLeaderboard> b) { board = b; });
    s.Pump();
    ASSERT_EQ(s.backend.calls.size(), 1u);
    EXPECT_EQ(s.backend.calls[0].name, "GetGlobalRanking");
    EXPECT_EQ(s.backend.calls[0].params, (Json{{"skip_index", 0}, {"limit", 100}, {"total_ranking", 30300}}));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->index_me, 4);
    ASSERT_EQ(board->Count(), 1);
    // GetModelAt returns the common base type, so the caller has to know which row type this board
    // holds.
    EXPECT_EQ(static_cast<const GlobalPlayerModel*>(board->GetModelAt(0))->total_crown, 3);

    // Linked: the backend's own ranking value.
    s.live().facebook_id = "fb-ann";
    s.facebook.loggedIn = true;
    // A null callback is accepted, and the request is still sent.
    LocalParserInitialize::GetTopLeaderBoard(nullptr);
    s.Pump();
    EXPECT_EQ(s.backend.calls.at(1).params["total_ranking"], 777);
}

TEST(LocalParserInitialize, AFailedRankingNeverCallsBack) {
    Sync s;
    s.backend.script = [](const std::string&, const Json&) {
        return FakeCloudFunctions::Error(0, 0, "down");
    };
    bool called = false;
    LogCapture log;
    LocalParserInitialize::GetTopLeaderBoard([&](auto) { called = true; });
    LocalParserInitialize::GetTopEachSongLeaderBoard(3, [&](auto) { called = true; });
    s.Pump();
    EXPECT_FALSE(called);
    // Each failure surfaces as one line from the main-thread queue, and that is its only trace
    // here. A caller must not wait for the callback to learn that a request failed.
    EXPECT_EQ(log.Count("MainThread.Process() - Execute error: "), 2u);
}

TEST(LocalParserInitialize, SongRankingKeepsTheBackendsOrder) {
    Sync s;
    s.backend.script = [](const std::string&, const Json&) {
        // The lower score comes first, so sorting by score would put 5 at index 1 and fail the
        // last check.
        return FakeCloudFunctions::Result({{"data", Json::array({{{"score", 5}}, {{"score", 9}}})}});
    };
    std::shared_ptr<CloudEachSongLeaderboard> board;
    LocalParserInitialize::GetTopEachSongLeaderBoard(12, [&](auto b) { board = b; });
    s.Pump();
    EXPECT_EQ(s.backend.calls.at(0).params, (Json{{"song_id", 12}}));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->Count(), 2);
    EXPECT_EQ(static_cast<const EachSongPlayerModel*>(board->GetModelAt(1))->score, 9);
}

TEST(LocalParserInitialize, UpdateBestScoreSendsOnlyAScoreAboveZero) {
    Sync s;
    s.live().AppendDataFacebook(&kAnn);
    s.live().exp = 140;
    // Zero and negative scores are dropped before any call is made.
    LocalParserInitialize::UpdateBestScore(8, 0);
    LocalParserInitialize::UpdateBestScore(8, -3);
    EXPECT_TRUE(s.backend.calls.empty());
    LocalParserInitialize::UpdateBestScore(8, 250);
    ASSERT_EQ(s.backend.calls.size(), 1u);
    EXPECT_EQ(s.backend.calls[0].name, "SongScoreUpdate");
    EXPECT_EQ(s.backend.calls[0].params["song_id"], 8);
    // The profile parameter is JSON text, compared as text, so its key order matters. It carries
    // the new score next to the player's exp and identity.
    EXPECT_EQ(s.backend.calls[0].params["profile"],
              R"({"exp":140,"facebook_id":"fb-ann","facebook_name":"Ann","score":250,"isVip":0})");
}

TEST(CloudRecords, ListsAnswerNoneOutsideTheirRows) {
    CloudLeaderboard board;
    EXPECT_EQ(board.index_me, -1);
    EXPECT_EQ(board.Count(), 0);
    EXPECT_EQ(board.GetModelAt(0), nullptr);
    // Valid rows run from 0 to Count() - 1. With two rows, index 1 is the last one, and both -1
    // and 2 give null instead of reading outside the list.
    board.data = std::vector<GlobalPlayerModel>(2);
    EXPECT_EQ(board.Count(), 2);
    EXPECT_EQ(board.GetModelAt(-1), nullptr);
    EXPECT_NE(board.GetModelAt(1), nullptr);
    EXPECT_EQ(board.GetModelAt(2), nullptr);
    CloudEachSongLeaderboard song;
    EXPECT_EQ(song.Count(), 0);
    EXPECT_EQ(song.GetModelAt(0), nullptr);
}

}  // namespace
