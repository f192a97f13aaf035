// The leaderboard screens over a fake backend and a fake social SDK: order, places, medal states and
// levels of the rows, friends, empty and failed rankings, the song screen's data, and pictures asked
// for only when a row's address changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/MainThread.h"
#include "content/SongDataModel.h"
#include "content/WebRequest.h"
#include "online/AvatarBox.h"
#include "platform/core/Log.h"
#include "platform/input/Toggle.h"
#include "platform/listview/ListView.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "session/FacebookManager.h"
#include "session/UserDataHelper.h"
#include "support/FakeCloudFunctions.h"
#include "support/FakeHttp.h"
#include "support/FakeSocialSdk.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"
#include "ui/SceneConstant.h"
#include "ui/VisualState.h"
#include "ui/leaderboard/ItemLeaderboard.h"
#include "ui/leaderboard/LeaderboardController.h"
#include "ui/leaderboard/LeaderboardEachSongController.h"
#include "ui/leaderboard/LeaderboardScenes.h"
#include "ui/leaderboard/LeaderboardScrollView.h"
#include "ui/widgets/ScrollText.h"

using platform::Json;
using platform::Node;

namespace {

// One ranking record as the fake backend sends it. The name is made from the id, so player "b"
// shows as "Pb". There is no "score" key; the song screen's test adds it.
Json Player(const std::string& id, int crowns, int64_t exp) {
    return {{"exp", exp}, {"total_crown", crowns}, {"facebook_id", id}, {"facebook_name", "P" + id}};
}

// Everything a leaderboard screen needs, with the network, social SDK and backend faked. Member
// order matters: `quiet` comes first, so printing stays off until all the others are destroyed,
// and `h` precedes the fakes that are built on its engine.
struct Board : testing::Test {
    struct QuietLog {
        QuietLog() { platform::Log::SetPrinting(false); }
        ~QuietLog() { platform::Log::SetPrinting(true); }
    } quiet;
    TempDataDir dir;
    RenderHarness h;
    FakeHttp http{h.engine};
    FakeSocialSdk sdk{h.engine};
    FakeCloudFunctions backend;
    // The script reads `ranking` and `rankingFails` at the moment of each call, so a test must set
    // them before it opens a screen or sets a song.
    Json ranking = Json::object();
    bool rankingFails = false;

    void SetUp() override {
        // The pictures are held by the class, not by a box, so ones left from an earlier test
        // could change the number of requests counted here.
        AvatarBox::ClearPictures();
        RegisterLeaderboardScenes();
        backend.script = [this](const std::string& name, const Json&) {
            // Checked before the name, so while the flag is set every backend call fails, not just
            // the two rankings.
            if (rankingFails) return FakeCloudFunctions::Error(400, 141, "down");
            return FakeCloudFunctions::Result(
                name == "GetGlobalRanking" || name == "GetEachSongRanking" ? ranking : Json::object());
        };
        Node* services = Node::Create("Services");
        services->AddComponent<gc::MainThread>();
        services->AddComponent<WebRequest>();
        services->AddComponent<UserDataHelper>()->Init();
        services->AddComponent<FacebookManager>();
        // Lets the services run a few frames before a screen is opened on top of them.
        Frames();
    }
    void TearDown() override { UnregisterLeaderboardScenes(); }
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) h.engine.Frame();
    }
    // Builds a scene and steps three frames, so the screen has started and handled its first
    // replies when the test looks at it. The result is null if the scene's root has no such
    // component.
    template <class Screen>
    Screen* Open(const char* name) {
        Node* root = platform::Scenes::Build(name);
        Frames();
        return root->GetComponent<Screen>();
    }
    // Sorts by row index, so the tests do not depend on the order in which the list keeps its
    // visible rows. The cast is unchecked: the list must hold LeaderboardRow rows.
    static std::vector<LeaderboardRow*> Rows(LeaderboardScrollView* list) {
        std::vector<LeaderboardRow*> rows;
        for (auto* r : list->scroller->visibleRows()) rows.push_back(static_cast<LeaderboardRow*>(r));
        std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->m_index < b->m_index; });
        return rows;
    }
    // Counts all picture requests since the fixture was built, so a test compares two readings
    // instead of expecting a fresh count.
    size_t PictureRequests() const {
        return static_cast<size_t>(std::count_if(http.started.begin(), http.started.end(), [](const auto& r) {
            return r->url().find("/picture") != std::string::npos;
        }));
    }
};

TEST_F(Board, GlobalRowsGoByCrownsWithMedalsForTheFirstThree) {
    // Player b is sent second but has 12 crowns against a's 5, so b must move to the top. The two
    // players with no crowns tie, and their order is not checked. "index_me" is 7 although only
    // four records are sent, which shows that the player's own place comes from the reply and not
    // from the rows.
    ranking = {{"index_me", 7},
               {"data", Json::array({Player("a", 5, 139), Player("b", 12, 140), Player("c", 0, 0),
                                     Player("d", 0, 0)})}};
    auto* screen = Open<LeaderboardController>(SceneConstant::Leaderboard);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->loading->activeSelf());
    EXPECT_TRUE(screen->scrollCtrl->node()->activeSelf());
    EXPECT_EQ(screen->indexMeText->text(), "7");
    const auto rows = Rows(screen->scrollCtrl);
    ASSERT_EQ(rows.size(), 4u);
    const char* scores[] = {"12", "5", "0", "0"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->index->text(), std::to_string(i + 1));
        EXPECT_EQ(rows[i]->score->text(), scores[i]);
        // The state is the place itself for the first three rows, 1, 2 and 3, and 0 from the
        // fourth on.
        EXPECT_EQ(rows[i]->visualState->state, i < 3 ? i + 1 : 0);
    }
    // The two exp values sit on either side of the step between levels: 139 is still level 1 and
    // 140 is already level 2.
    EXPECT_EQ(rows[0]->level->text(), "Lv.2");  // exp 140
    EXPECT_EQ(rows[1]->level->text(), "Lv.1");  // exp 139
    EXPECT_EQ(rows[0]->userName->text(), "Pb");
    EXPECT_EQ(rows[0]->avatarBox->currentUrl, "http://graph.test/b/picture?type=small");
}

TEST_F(Board, FriendsRowsShowNoScoreAndLevelZero) {
    // Login and the friends reply are prepared before the screen opens, since the list must
    // already be showing when Open returns.
    sdk.loggedIn = true;
    sdk.graph["me/friends?fields=id,name&limit=5000"] =
        FakeSocialSdk::Ok(R"({"data":[{"id":"2","name":"Ben"}]})");
    rankingFails = true;  // the friends alone reveal the list
    auto* screen = Open<LeaderboardController>(SceneConstant::Leaderboard);
    EXPECT_FALSE(screen->loading->activeSelf());
    EXPECT_TRUE(screen->scrollCtrl->node()->activeSelf());
    screen->friendBtn->SetIsOn(true);
    EXPECT_TRUE(screen->friendList->activeSelf());
    EXPECT_FALSE(screen->globalList->activeSelf());
    // The friends list has only just become active, so it gets some frames to create its rows
    // before they are read.
    Frames();
    const auto rows = Rows(screen->friendsScrollList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->userName->text(), "Ben");
    // A friend's record holds just an id and a name, so score and level both fall back to zero.
    EXPECT_EQ(rows[0]->score->text(), "0");
    EXPECT_EQ(rows[0]->level->text(), "Lv.0");
}

TEST_F(Board, EmptyAndFailedRankings) {
    // An empty array is still a successful reply: loading ends and the list is shown with no rows.
    ranking = {{"data", Json::array()}};
    auto* empty = Open<LeaderboardController>(SceneConstant::Leaderboard);
    EXPECT_FALSE(empty->loading->activeSelf());
    EXPECT_TRUE(empty->scrollCtrl->node()->activeSelf());
    EXPECT_EQ(empty->scrollCtrl->scroller->rowCount(), 0);
    // The first screen goes away before the second opens, so the failed case is tested on a new
    // screen with no list left over.
    platform::Destroy(empty->node());

    rankingFails = true;  // and no login, so no friends either
    auto* failed = Open<LeaderboardController>(SceneConstant::Leaderboard);
    // With neither a ranking nor friends there is nothing to reveal, so the loading sign stays and
    // the list stays hidden.
    EXPECT_TRUE(failed->loading->activeSelf());
    EXPECT_FALSE(failed->scrollCtrl->node()->activeSelf());
}

TEST_F(Board, SongScreenAsksOnlyForASong) {
    auto* screen = Open<LeaderboardEachSongController>(SceneConstant::LeaderboardEachSong);
    ASSERT_NE(screen, nullptr);
    // The value holds an int, not a song, so the screen must ignore it: no request, no title, and
    // loading still on.
    screen->OnSet(std::any(42));
    Frames();
    EXPECT_EQ(backend.CountOf("GetEachSongRanking"), 0u);
    EXPECT_EQ(screen->songNameTxt->text(), "");
    EXPECT_TRUE(screen->loading->activeSelf());

    // Crowns and exp are equal for both players, so the scores added below are the only numbers
    // that could reorder the rows.
    ranking = {{"data", Json::array({Player("x", 0, 0), Player("y", 0, 0)})}};
    ranking["data"][0]["score"] = 10;  // the backend's order stays, unsorted
    ranking["data"][1]["score"] = 900;
    SongDataModel song;
    song.id = 148;
    song.songName = "Ode to Joy";
    screen->OnSet(std::any(song));
    Frames();
    // The count covers both OnSet calls, so exactly one proves that the int sent nothing and the
    // song sent a single request.
    ASSERT_EQ(backend.CountOf("GetEachSongRanking"), 1u);
    EXPECT_EQ(backend.calls.back().params["song_id"], 148);
    EXPECT_EQ(screen->songNameTxt->text(), "Ode to Joy");
    EXPECT_FALSE(screen->loading->activeSelf());
    const auto rows = Rows(screen->scrollCtrl);
    ASSERT_EQ(rows.size(), 2u);
    // The lower score stays first. Sorting by score would have put 900 on top.
    EXPECT_EQ(rows[0]->score->text(), "10");
    EXPECT_EQ(rows[1]->score->text(), "900");
}

TEST_F(Board, PicturesAreAskedForOnlyWhenARowsAddressChanges) {
    // Crowns fall from 100 to 1, so the order by crowns is the same as the order of the records,
    // and each id gives a different picture address.
    Json data = Json::array();
    for (int i = 0; i < 100; ++i) data.push_back(Player(std::to_string(i), 100 - i, 0));
    ranking = {{"data", data}};
    auto* screen = Open<LeaderboardController>(SceneConstant::Leaderboard);
    const size_t first = PictureRequests();
    // One request for each visible row: the players further down the list cost nothing until they
    // are scrolled into view.
    EXPECT_EQ(first, Rows(screen->scrollCtrl).size());
    // Rows shown again with the same records ask for nothing.
    screen->scrollCtrl->scroller->RefreshVisibleRows();
    Frames();
    EXPECT_EQ(PictureRequests(), first);
    // A reused row showing another player asks for that player's picture, with the default one meanwhile.
    screen->scrollCtrl->scroller->SetScrollPosition(4000);
    Frames();
    // Only growth is checked, because the number of rows that change player depends on row height
    // and scroll position.
    EXPECT_GT(PictureRequests(), first);
    // The test never answers a picture request, so each row must still show the default. A reused
    // row may not keep a picture from its former player.
    for (auto* row : Rows(screen->scrollCtrl)) EXPECT_EQ(row->avatar->sprite, row->defaultAvatar);
}

}  // namespace
