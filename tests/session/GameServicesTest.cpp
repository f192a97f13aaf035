/*
 * Runs the session service end to end in an offline engine: start-up, the tutorial choice, buying,
 * rewards, revives, challenge runs and what survives a restart. The fixture puts the components on
 * one node, and a test begins with Start, or with Build when it must change state before Init.
 * Actions go through the service, and their effects are read from the profile, the screen manager,
 * the popup list, the preferences and the recorded analytics. Screen changes take engine time, so
 * the engine has to run before the current screen is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/MainThread.h"
#include "content/RemoteConfigService.h"
#include "content/SongDataModel.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/net/HttpRequest.h"
#include "platform/screens/ScreenManager.h"
#include "platform/serial/Json.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/GameConstant.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/FakeRemoteConfig.h"
#include "support/ScreenScenes.h"
#include "support/TempDir.h"
#include "ui/Controller.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/SessionScreenFlow.h"

using platform::Node;
using platform::PlayerPrefs;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Keeps every event it is handed, with its parameters as text.
class RecordingAnalytics : public AnalyticBase {
public:
    std::vector<std::string> events;
    std::string id() const override { return "Recording"; }
    // The parameters arrive as one flat list in which names and values alternate, so a whole event
    // becomes a line such as "song_buy id 9 name Pricey ...". Tests match entire lines, which
    // makes the order of the parameters part of what is checked.
    void HandleLogEvent(const std::string& name, const AnalyticParams& parameters) override {
        std::string line = name;
        for (const auto& v : parameters) line += " " + platform::AnalyticsValueText(v);
        events.push_back(line);
    }
};

// Row order matters: the free song 5 comes first and is what the tutorial and the fallbacks pick,
// while song 9 costs 30 diamonds. Columns are separated by tabs.
const std::string kTable =
    "id\tsongName\tauthor\ttypeData\ttypeValue\tlocation\turlMidiFile\turlSongFile\n"
    "5\tFirst\tAnon\tfree\t0\thot\tm5\ts5\n"
    "9\tPricey\tAnon\tdiamond\t30\tpiano\tm9\ts9\n";

// The session service as start-up builds it, offline with a small built-in table, over the screen
// manager with journal scenes and a "WatchAds" popup.
struct Session : testing::Test {
    // Members are built in this order and destroyed in reverse, so the directory is there before
    // the engine and outlives it.
    TempDataDir dir;
    platform::Engine engine;
    FakeRemoteConfig remote;
    Journal journal;
    // Holds a reference to the journal, which therefore has to be declared above it.
    ScreenScenes scenes{journal};
    // This pointer and the ones below are null until Build fills them, and a second Build points
    // them at the new node's components.
    GameServices* services = nullptr;
    UserDataHelper* store = nullptr;
    platform::ScreenManager* manager = nullptr;
    Tiny::PopupController* popups = nullptr;
    RecordingAnalytics* analytics = nullptr;
    Node* root = nullptr;
    int profileChanges = 0;

    void SetUp() override {
        platform::Http::SetForcedOffline(true);
        AnalyticBase::isInited = true;
        platform::Log::SetPrinting(false);  // a first start reports its missing files
        for (const char* n :
             {SceneConstant::Menu, SceneConstant::Songlist, SceneConstant::GamePlay, SceneConstant::Result})
            scenes.Add(n);
        platform::Templates::Register("Popups/WatchAds", [](Node* parent) {
            Node* root = Node::Create("WatchAds", parent);
            root->AddComponent<Tiny::Controller>();
            return root;
        });
        // The event is static and outlives the fixture. The entry is keyed by this, and TearDown
        // removes it with the same key; left in place, the callback would count into a destroyed
        // object.
        GameServices::OnGameProfileChange.Add(this, [this] { ++profileChanges; });
    }
    void TearDown() override {
        GameServices::OnGameProfileChange.Remove(this);
        platform::Templates::Unregister("Popups/WatchAds");
        platform::Http::SetForcedOffline(false);
        AnalyticBase::isInited = false;
        platform::Log::SetPrinting(true);
    }

    void Build() {
        Node* node = root = Node::Create("Services");
        // The node stays inactive while components are added, so none of them wakes before its
        // neighbours are there and the recorder is in the helper's list.
        node->SetActive(false);
        node->AddComponent<gc::MainThread>();
        node->AddComponent<RemoteConfigService>(&remote);
        store = node->AddComponent<UserDataHelper>();
        services = node->AddComponent<GameServices>();
        manager = node->AddComponent<platform::ScreenManager>();
        node->AddComponent<ScreenTransition>();
        popups = node->AddComponent<Tiny::PopupController>();
        node->AddComponent<SessionScreenFlow>();
        analytics = node->AddComponent<RecordingAnalytics>();
        auto* helper = node->AddComponent<AnalyticHelper>();
        helper->analytics.push_back(analytics);
        node->SetActive(true);
        services->catalogue.songTxt = kTable;  // after Awake, which reads the build's own
        services->catalogue.embedData.clear();
        manager->LoadMenu(SceneConstant::Menu);
    }
    // Start-up as far as the session goes, with the screen change's fades run out.
    void Start() {
        Build();
        services->Init();
        engine.RunSeconds(1.0f);
    }
    UserDataModel& profile() { return *store->user_data; }
    // Index 0 is song 5 and index 1 is song 9. An index outside the table throws.
    const SongDataModel& song(size_t i) { return services->catalogue.songs.at(i); }
};

TEST_F(Session, FirstStartPlaysTheTutorialAndTheNextShowsTheSongList) {
    Start();
    EXPECT_EQ(manager->currentScreen(), SceneConstant::GamePlay);
    EXPECT_EQ(services->sessionData.SongId(), 5);
    EXPECT_EQ(services->sessionData.placement, "tutorial");
    EXPECT_EQ(services->sessionData.gameMode, GameMode::Normal);
    EXPECT_EQ(PlayerPrefs::GetInt(GameConstant::FIRST_TIME_TUTORIAL), 1);
    EXPECT_FALSE(manager->menuShown());
    EXPECT_THAT(analytics->events,
                ElementsAre("song_play id 5 name First type free song_type hot placement tutorial"));
    EXPECT_TRUE(services->isInitialized);
    EXPECT_EQ(profileChanges, 1);
    // The tutorial opens the game directly; the song list was never built on the way.
    EXPECT_EQ(scenes.builds[SceneConstant::Songlist], 0);

    // The next start: the preference was written to disk.
    platform::Destroy(root);
    engine.RunFrames(1);
    PlayerPrefs::Reload();
    Start();
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Songlist);
    EXPECT_EQ(services->sessionData.song, nullptr);
}

TEST_F(Session, NoTutorialForAProfileWithFinishedSongs) {
    Build();
    store->Init();
    // The finished song is in the profile and saved before the service's Init, because start-up is
    // where the choice between tutorial and song list is made.
    profile().UpdateSongPlayed(9, 100, 1, 10);
    store->SaveLocal();
    services->Init();
    engine.RunSeconds(1.0f);
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Songlist);
    // Skipping the tutorial does not mark it as played: the key stays absent.
    EXPECT_FALSE(PlayerPrefs::HasKey(GameConstant::FIRST_TIME_TUTORIAL));
}

TEST_F(Session, BuyingNeedsTheWholePrice) {
    Start();
    profile().diamond = 30;
    // Start itself announced a change and logged an event, so both records are cleared to count
    // the purchases alone.
    profileChanges = 0;
    analytics->events.clear();
    // The price is 30 and the balance exactly 30, so the purchase goes through and leaves 0.
    services->SongBuy(song(1), "songlist");
    EXPECT_EQ(profile().diamond, 0);
    EXPECT_TRUE(profile().isSongBought(9));
    EXPECT_EQ(profileChanges, 1);
    EXPECT_THAT(popups->currentPopups(), IsEmpty());

    profile().diamond = 29;
    // A copy under a new id keeps the price of 30 but is not yet owned. With 29 diamonds the
    // balance stays as it is, no change is announced, and the WatchAds popup opens instead.
    auto other = song(1);
    other.id = 10;
    services->SongBuy(other, "songlist");
    EXPECT_EQ(profile().diamond, 29);
    EXPECT_FALSE(profile().isSongBought(10));
    EXPECT_THAT(popups->currentPopups(), ElementsAre(Tiny::PopupNames::WatchAds));
    EXPECT_EQ(profileChanges, 1);
    // The event is logged for the refused purchase too, so song_buy counts attempts, not sales.
    EXPECT_THAT(analytics->events,
                ElementsAre("song_buy id 9 name Pricey type diamond song_type piano placement songlist",
                            "song_buy id 10 name Pricey type diamond song_type piano placement songlist"));
}

TEST_F(Session, FinishedRunRewardsTheProfile) {
    Start();
    const int32_t diamonds = profile().diamond;
    SessionGameData& s = services->sessionData;
    s.totalTile = 250;
    s.score = 400;
    s.star = 4;
    // What the result screen adds: tiles / 100 diamonds and one experience point per tile.
    s.diamondCollected = 3 + s.totalTile / 100;
    s.expCollected = s.totalTile;
    services->RewardWhenGameFinish();
    EXPECT_EQ(profile().diamond, diamonds + 5);
    EXPECT_EQ(profile().exp, 250);
    EXPECT_EQ(profile().total_tile, 250);
    ASSERT_NE(profile().GetSongPlayed(5), nullptr);
    EXPECT_EQ(profile().GetSongPlayed(5)->star, 4);
    EXPECT_EQ(services->totalSongPlay, 1);
    EXPECT_EQ(services->GetLastSongPlayed()->id, 5);

    // A lower score keeps the stored best but still pays.
    s.score = 100;
    services->RewardWhenGameFinish();
    EXPECT_EQ(profile().GetSongPlayed(5)->score, 400);
    EXPECT_EQ(profile().total_tile, 500);
}

TEST_F(Session, FreeReviveNeedsASecondRunAndAnItem) {
    Start();
    struct Case {
        int startCount;
        int items;
        bool usable;
    };
    // Both conditions are needed: the count must have reached 2 and at least one item must be
    // left. Three items do not help at a count of 0 or 1.
    for (const Case& c : {Case{0, 3, false}, Case{1, 3, false}, Case{2, 0, false}, Case{2, 1, true}}) {
        PlayerPrefs::SetInt(GameConstant::SONG_START_COUNT, c.startCount);
        profile().total_free_revive = c.items;
        EXPECT_EQ(services->CanUseFreeRevive(), c.usable) << c.startCount << " runs, " << c.items << " items";
    }
}

TEST_F(Session, SpendingNeverGoesBelowZeroAndIsNotAnnounced) {
    Start();
    profileChanges = 0;
    profile().total_free_revive = 0;
    profile().diamond = 4;
    services->MinusFreeRevive(1);
    // Taking 10 from 4 stops at 0 instead of going negative.
    services->MinusDiamond(10);
    EXPECT_EQ(profile().total_free_revive, 0);
    EXPECT_EQ(profile().diamond, 0);
    // The Minus calls change the profile without raising the event, whereas each of the three
    // rewards below raises it once.
    EXPECT_EQ(profileChanges, 0);
    services->RewardAdDiamonds(7);
    services->RewardAdFreeRevive(2);
    services->RewardAdLife();
    EXPECT_EQ(profile().diamond, 7);
    EXPECT_EQ(profile().total_free_revive, 2);
    EXPECT_EQ(profileChanges, 3);
}

TEST_F(Session, ChallengeOfAnUnknownSongPlaysTheFirst) {
    Start();
    services->PlayChallengeMode(9);
    EXPECT_EQ(services->sessionData.SongId(), 9);
    // No song has id 404, so the first song, 5, is played, still in challenge mode. Song 9 was
    // played just before, which shows that the fallback is not the previous song.
    services->PlayChallengeMode(404);
    EXPECT_EQ(services->sessionData.SongId(), 5);
    EXPECT_EQ(services->sessionData.gameMode, GameMode::Challenge);
    EXPECT_EQ(services->sessionData.placement, "challenge");
}

TEST_F(Session, FinishGameShowsTheResultWithTheMenu) {
    Start();
    services->FinishGame();
    engine.RunSeconds(0.5f);
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Result);
    EXPECT_TRUE(manager->menuShown());
    services->GoHome();
    engine.RunSeconds(0.5f);
    EXPECT_EQ(manager->currentScreen(), SceneConstant::Songlist);
}

TEST_F(Session, PauseStoresTheLastSongOnlyAfterStartUp) {
    Build();
    services->lastSongPlayed =
        std::make_shared<SongDataModel>(9, "Pricey", "Anon", "diamond", 30, "piano", "", "");
    // Before Init a pause neither stores the song nor announces a change, even though
    // lastSongPlayed is already set.
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_FALSE(PlayerPrefs::HasKey(GameServices::LASTSONGPLAYED_KEY));
    EXPECT_EQ(profileChanges, 0);

    services->Init();
    engine.RunSeconds(1.0f);
    profileChanges = 0;
    services->lastSongPlayed = std::make_shared<SongDataModel>(song(1));
    engine.SetApplicationPaused(true);
    EXPECT_EQ(profileChanges, 1);
    PlayerPrefs::Reload();  // on disk, not only in memory
    auto stored =
        platform::FromJsonText<SongDataModel>(PlayerPrefs::GetString(GameServices::LASTSONGPLAYED_KEY));
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->id, 9);
    EXPECT_EQ(stored->songName.get(), "Pricey");
}

TEST_F(Session, LastSongPlayedFallsBackToTheFirstSong) {
    Build();
    services->Init();
    engine.RunSeconds(1.0f);
    struct Case {
        const char* stored;
        int32_t id;
    };
    for (const Case& c : {Case{"", 5}, Case{R"({"id":9,"songName":"Pricey"})", 9}, Case{"{not json", 5}}) {
        // Clearing the cached song makes the service read the preference again; otherwise a later
        // row would get the song of an earlier one.
        services->lastSongPlayed.reset();
        PlayerPrefs::SetString(GameServices::LASTSONGPLAYED_KEY, c.stored);
        platform::LogCapture quiet;
        // A stored record with just an id and a name is enough. Text that does not parse gives
        // song 5 rather than null.
        auto last = services->GetLastSongPlayed();
        ASSERT_NE(last, nullptr) << c.stored;
        EXPECT_EQ(last->id, c.id) << c.stored;
    }
}

}  // namespace
