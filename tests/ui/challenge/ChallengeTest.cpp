/*
 * Runs the challenge screen and its API client against answers served on the local machine and
 * checks what the player would see. A scene builds both on inactive nodes, fills in their fields
 * and only then activates them, because activation is what makes the screen ask for its table. The
 * tests then run frames until the list replaces the loading sign, or until a time limit when no
 * usable answer is expected. One test puts the score server itself behind the client, and the last
 * one checks how the server's address is chosen.
 */
#include <gtest/gtest.h>

#include "ScoreServer.h"
#include "online/APIClient.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "session/GameServices.h"
#include "support/NetHarness.h"
#include "ui/challenge/ChallengeScreen.h"

namespace {

// The challenge screen with its parts, under an engine with real web requests and a content server
// standing in for the score server's table.
struct ChallengeScene {
    // Borrowed from the test, which has to create its harness first so that it outlives the scene.
    NetHarness& net;
    APIClient* client = nullptr;
    ChallengeScreen* screen = nullptr;
    platform::Node* loading = nullptr;
    platform::Node* button = nullptr;
    platform::Text* meIndex = nullptr;
    platform::Text* meName = nullptr;

    ChallengeScene(NetHarness& harness, const std::string& baseUrl) : net(harness) {
        platform::Node* services = platform::Node::Create("APIClient");
        // Held inactive until url is set, so that the component does not come up with another
        // address.
        services->SetActive(false);
        client = services->AddComponent<APIClient>();
        client->url = baseUrl;
        services->SetActive(true);

        platform::Node* root = platform::Node::Create("Challenge");
        // The screen fetches its table on activation, so the node stays inactive until every part
        // the screen uses has been assigned.
        root->SetActive(false);
        screen = root->AddComponent<ChallengeScreen>();
        loading = platform::Node::Create("loading", root);
        button = platform::Node::Create("btnChallenge", root);
        screen->loading = loading;
        screen->btnChallenge = button;
        screen->scrollCtrl = platform::Node::Create("list", root)->AddComponent<ChallengeScrollView>();
        auto* me = platform::Node::Create("me", root)->AddComponent<ChallengeMe>();
        meIndex = me->indexTxt = platform::Node::Create("index", me->node())->AddComponent<platform::Text>();
        meName = me->nameTxt = platform::Node::Create("name", me->node())->AddComponent<platform::Text>();
        // A marker that no table contains. If it is still there later, no row was taken as the
        // player's own.
        meName->SetText("unchanged");
        screen->me = me;
        root->SetActive(true);
    }
    bool RunUntil(const std::function<bool()>& done) { return net.RunUntil(done); }
    void RunFrames(int n) { net.RunFrames(n); }
    // The state after a table has come in: the loading sign off, the button and the list on. All
    // three are needed, so a half-switched screen does not pass.
    bool Shown() const {
        return !loading->activeSelf() && button->activeSelf() && screen->scrollCtrl->node()->activeSelf();
    }
};

// Builds the answer as the JSON text that the client parses. The rows keep the order in which they
// are given.
std::string Table(const std::vector<ChallengeItemModel>& rows, int song = 5) {
    return platform::ToJsonText(ChallengeData{"2026-12-25", song, rows});
}

}  // namespace

TEST(ChallengeScreen, ShowsThePlayersOwnPlaceWhenTheTableHasIt) {
    NetHarness content;
    const std::string me = platform::Storage::DeviceUniqueIdentifier();
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        std::vector<ChallengeItemModel> rows = {
            {"a", "Ann", "hi", 900}, {"b", "Bob", "yo", 800}, {"c", "Cat", "", 700}};
        // The player is recognised by the device id. Giving it to the third row makes the place 2
        // + 1 = 3.
        if (listed) rows[2].id = me;
        content.Serve("/challengelist", Table(rows));
        ChallengeScene scene(content, content.server.Url("/"));
        // No frame has run yet, so the answer cannot have been handled and the screen must still
        // be loading.
        EXPECT_FALSE(scene.Shown());
        ASSERT_TRUE(scene.RunUntil([&] { return scene.Shown(); }));
        EXPECT_EQ(scene.screen->songID, 5);
        EXPECT_EQ(scene.screen->scrollCtrl->GetNumberOfCells(), 3);
        EXPECT_EQ(scene.screen->scrollCtrl->GetCellViewSize(0), 180);
        EXPECT_EQ(scene.meIndex->text(), listed ? "3" : "");
        // The name and the score are joined into one text.
        EXPECT_EQ(scene.meName->text(), listed ? "Cat: 700" : "unchanged");
    }
}

TEST(ChallengeScreen, NoUsableAnswerKeepsTheLoadingState) {
    NetHarness content;
    content.Serve("/empty/challengelist", "");
    content.Serve("/html/challengelist", "<html>sign in</html>");
    // Four ways to get nothing usable: an empty body, a page that is not JSON, a path with no
    // content, and a port on which no server is expected.
    const std::vector<std::string> bases = {content.server.Url("/empty/"), content.server.Url("/html/"),
                                            content.server.Url("/missing/"), "http://127.0.0.1:1/"};
    for (const std::string& base : bases) {
        SCOPED_TRACE(base);
        ChallengeScene scene(content, base);
        // The condition is never true, so this runs for the whole half second.
        scene.net.RunUntil([] { return false; }, 0.5);  // every answer from here comes in well before
        EXPECT_TRUE(scene.loading->activeSelf());
        EXPECT_FALSE(scene.button->activeSelf());
        EXPECT_FALSE(scene.screen->scrollCtrl->node()->activeSelf());
        // No song has been taken from an answer, so the id still says "none".
        EXPECT_EQ(scene.screen->songID, -1);
    }
}

TEST(ChallengeScreen, ASongNotInTheCatalogueMakesTheButtonDoNothing) {
    NetHarness content;
    ChallengeScene scene(content, "http://127.0.0.1:1/");
    platform::Node* node = platform::Node::Create("GameServices");
    // Inactive while the catalogue is filled, so the service comes up with its one song already
    // there.
    node->SetActive(false);
    auto* services = node->AddComponent<GameServices>();
    SongDataModel song;
    song.id = 5;
    services->catalogue.songs.push_back(song);
    node->SetActive(true);
    // Set by hand, because the address above gives no answer. The catalogue holds only song 5, so
    // 6 is not found.
    scene.screen->songID = 6;
    scene.screen->PlaySongChallenge();  // no popup system at all: reaching it would crash
    SUCCEED();
}

// The client against the real score server: the posted entry comes back in the table.
TEST(APIClient, PostedScoreReachesTheScoreServerTable) {
    TempDir dir;
    auto store = score::OpenStore(dir / "scores.sqlite");
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE((*store.value)->SetChallenge({score::TodayUtc(), 5}).ok());
    score::ServerOptions options;
    // Port 0 lets the system pick a free one; the number it chose is read back from the server
    // below.
    options.port = 0;
    score::ScoreServer server(**store.value, options);
    ASSERT_TRUE(server.Start());

    NetHarness net;
    ChallengeScene scene(net, "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    // Waiting for the first table here means that the row found later can only come from the
    // second fetch.
    ASSERT_TRUE(scene.RunUntil([&] { return scene.Shown(); }));  // an empty table
    scene.client->SetClientData("Anonymous", "Let's play...");
    // Capturing starts after the first fetch, so the confirmation waited for below belongs to the
    // post.
    platform::LogCapture log;
    scene.client->PostScoreToServer(1234);
    // The post must be confirmed before the screen asks again, or the new fetch could overtake it
    // and bring back the old table.
    ASSERT_TRUE(scene.RunUntil([&] { return log.Contains("\"ok\":true"); }));
    scene.screen->node()->SetActive(false);
    scene.screen->node()->SetActive(true);  // fetched again on every activation
    ASSERT_TRUE(scene.RunUntil([&] { return scene.meName->text() == "Anonymous: 1234"; }));
    EXPECT_EQ(scene.meIndex->text(), "1");
    EXPECT_EQ(scene.screen->data->data.at(0).sub, "Let's play...");
}

// A player who leaves before the table comes in: the late answer reaches no screen.
TEST(ChallengeScreen, AnAnswerAfterTheScreenIsGoneIsDropped) {
    NetHarness content;
    content.Serve("/challengelist", Table({{"a", "Ann", "hi", 900}}));
    // The answer is held back for 200 ms, so it is still on its way when the screen is destroyed.
    // The half second of frames at the end lasts long enough for it to arrive.
    content.server.AddFault({.path = "/challengelist", .delayMs = 200});
    ChallengeScene scene(content, content.server.Url("/"));
    scene.RunFrames(2);  // the request is under way
    platform::Destroy(scene.screen->node());
    scene.net.RunUntil([] { return false; }, 0.5);
    SUCCEED();  // under the sanitizers a touch of the destroyed screen fails here
}

TEST(APIClient, TheServersAddressIsTheEnvironmentsOverTheBuildSetting) {
    // Cleared first, so that the value read next is the build setting and not something from the
    // caller's environment.
    unsetenv("TILES_SCORE_SERVER_URL");
    const std::string built = APIClient::DefaultUrl();
    EXPECT_EQ(built.back(), '/');
    setenv("TILES_SCORE_SERVER_URL", "http://scores.example:9000", 1);
    // The slash at the end is added when the variable lacks it.
    EXPECT_EQ(APIClient::DefaultUrl(), "http://scores.example:9000/");
    // An empty variable counts as not set and does not give an empty address.
    setenv("TILES_SCORE_SERVER_URL", "", 1);
    EXPECT_EQ(APIClient::DefaultUrl(), built);
    // The environment belongs to the whole process, so the variable is removed again for the tests
    // that follow.
    unsetenv("TILES_SCORE_SERVER_URL");
}
