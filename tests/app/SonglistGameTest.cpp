// The song list of the booted game, offline with the built-in songs: tabs, locked rows and their
// unlocking with diamonds or a watched ad (through a stand-in ad provider), the free-revive entry,
// the rating prompt, and a list that keeps its place while the profile changes under it.
// TILES_SCREENSHOT_DIR keeps the frames as PNG files; the scripted session is SonglistSessionTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameScenes.h"
#include "app/SonglistScript.h"
#include "content/RemoteConfigService.h"
#include "content/SoundFx.h"
#include "content/TestButton.h"
#include "content/TestTool.h"
#include "online/ads/AdsBase.h"
#include "online/ads/AdsManager.h"
#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Templates.h"
#include "platform/input/Toggle.h"
#include "platform/listview/ListView.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/storage/File.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "support/JsonText.h"
#include "support/OfflineGame.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"
#include "ui/Controller.h"
#include "ui/PopupController.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/VisualState.h"
#include "ui/ads/ItemWatchAds.h"
#include "ui/leaderboard/LeaderboardEachSongController.h"
#include "ui/songlist/HomeScrollView.h"
#include "ui/songlist/ItemSongGUI.h"
#include "ui/songlist/ItemSongInDisk.h"
#include "ui/songlist/NotPlayedSongButton.h"
#include "ui/songlist/SongScrollView.h"
#include "ui/songlist/SonglistScreen.h"
#include "ui/songlist/SonglistScrollView.h"
#include "ui/songlist/TabController.h"
#include "ui/songlist/TabElement.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollText.h"
#include "ui/widgets/StarCrownLayout.h"

using platform::Node;

namespace {

constexpr int kEntertainer = 144;  // "diamond", 20, in hot and mp3
constexpr int kFurElise = 31;      // "ads", in hot and piano
constexpr int kOdeToJoy = 148;     // free

// A rewarded-ad provider that shows whatever it is asked for and lets the test finish the ad.
class FakeRewardedAds : public AdsBase {
public:
    // Requests in the order they were shown. A test passes one back to Watch or CloseEarly to end
    // that ad.
    std::vector<AdsDataPtr> shown;

    AdsDataPtr Interstitial_Request() override { return nullptr; }
    bool Interstitial_Show(AdsDataPtr) override { return false; }
    AdsDataPtr Rewarded_Request() override { return nullptr; }
    // Reports success but raises no event, so the game is left waiting for the ad until the test
    // ends it.
    bool Rewarded_Show(AdsDataPtr request) override {
        shown.push_back(request);
        return true;
    }
    // Raises open, reward and close in that order, with the same request each time, so that
    // listeners can tell whose ad it was.
    void Watch(const AdsDataPtr& ad) {
        Rewarded_OnAdOpening(nullptr, {}, ADS_EVENT::REWARDED_ADS_OPEN, ad);
        Rewarded_OnUserEarnedReward(nullptr, {}, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, ad);
        Rewarded_OnAdClosed(nullptr, {}, ADS_EVENT::REWARDED_ADS_CLOSE, ad);
    }
    // The same as Watch without the reward event: an ad opened and closed before anything was
    // earned.
    void CloseEarly(const AdsDataPtr& ad) {
        Rewarded_OnAdOpening(nullptr, {}, ADS_EVENT::REWARDED_ADS_OPEN, ad);
        Rewarded_OnAdClosed(nullptr, {}, ADS_EVENT::REWARDED_ADS_CLOSE, ad);
    }
};

// The rating popup comes with the menus; here a bare controller shows that it was asked for.
const char* const kStandInPopups[] = {"Popups/Rating"};

// Boots the offline game and gives the tests helpers to read the list, the profile and the
// analytics log. `game`, `ads` and `events` belong to the latest Boot, and a test may boot several
// times, so a row or tab pointer taken before a Start must not be used after it.
struct Songlist : testing::Test {
    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<RenderHarness> h;
    GameScene game;
    // Belongs to the game's root node, to which Boot adds it; it goes away with the game, so it is
    // valid just between Boot and Stop.
    FakeRewardedAds* ads = nullptr;
    std::unique_ptr<platform::AnalyticsEventLog> events;
    // Names this fixture registered itself. TearDown removes these and leaves templates that were
    // there before.
    std::vector<std::string> registered;

    void SetUp() override {
        EnterOfflineGame();
        for (const char* name : kStandInPopups)
            if (!platform::Templates::Has(name)) {
                registered.push_back(name);
                platform::Templates::Register(name, [](Node* parent) {
                    Node* n = Node::Create("StandIn", parent);
                    n->AddComponent<Tiny::Controller>()->doAnimation = false;
                    return n;
                });
            }
        // The flag is static and outlives a booted game. Left set by an earlier test, it would
        // keep the rating prompt from coming.
        SonglistScreen::isShowRate = false;
    }
    // The game is stopped before its templates are unregistered. activeTest and the tap counter
    // are static, so stopping the game does not reset them and it is done here by hand.
    void TearDown() override {
        Stop();
        TestTool::activeTest = false;
        TestButton::counter = 0;
        for (const std::string& name : registered) platform::Templates::Unregister(name);
        LeaveOfflineGame();
    }
    // A returning player (the tutorial done) with `diamonds`; `config` may change the remote
    // configuration before the list is built.
    // Each start has a data directory of its own.
    void Start(int diamonds = 10, const std::function<void(RemoteConfig&)>& config = nullptr) {
        Boot(true, config);
        // A failed ASSERT leaves Start alone; the test that called it goes on with its next line.
        ASSERT_EQ(Screen(), SceneConstant::Songlist);
        Profile().diamond = diamonds;
        // The diamonds were written straight into the profile, so the services are told of the
        // change and the engine runs a moment before the test looks at the list.
        game.services->UpdateGameProfile();
        h->engine.RunSeconds(0.2f);
    }
    // The game from a fresh data directory, a returning player's unless `returning` is false.
    void Boot(bool returning, const std::function<void(RemoteConfig&)>& config = nullptr) {
        // Lets a test start game after game in a loop. On the first boot nothing is up and Stop
        // returns at once.
        Stop();
        dir = std::make_unique<TempDataDir>();
        // Made after the new data directory, so that each boot has an empty log and Logged counts
        // the events of this game alone.
        events = std::make_unique<platform::AnalyticsEventLog>(platform::Storage::PathOf("analytics.jsonl"));
        platform::AnalyticsEventLog::SetCurrent(events.get());
        // Has to be stored before the scene is built, so that the game finds the tutorial done and
        // opens the song list.
        if (returning) platform::PlayerPrefs::SetInt("first_time_tutorial", 1);
        h = std::make_unique<RenderHarness>(270, 480);
        platform::CurlTransport::Install(h->engine);
        game = BuildGameScene();
        // The stand-in goes first in the booted game's ad manager, listened to as the manager
        // listens to its providers.
        ads = game.root->AddComponent<FakeRewardedAds>();
        AdsManager* manager = AdsManager::instance;
        manager->adsItems.insert(manager->adsItems.begin(), ads);
        ads->OnAdsEvent.Add(manager,
                            [manager](ADS_EVENT e, AdsDataPtr d) { manager->HandleOnAdsEvent(e, d); });
        // The moment matters: the scene is built, so the service exists, but the engine has not
        // run yet, so the list is still to be made from these values.
        if (config) config(RemoteConfigService::instance->remoteConfig);
        h->engine.RunSeconds(1.0f);
    }
    // Goes through Boot's steps backwards: the game ends while its log and data directory are
    // still there, and the current log is cleared before the object is freed. `game` and `ads`
    // keep their old values and must not be used until the next Boot. Without a running game it
    // does nothing, so Boot and TearDown can both call it.
    void Stop() {
        if (!h) return;
        h.reset();
        UnregisterGameScenes();
        platform::AnalyticsEventLog::SetCurrent(nullptr);
        events.reset();
        dir.reset();
    }
    std::string Screen() const { return platform::ScreenManager::Instance()->currentScreen(); }
    // A reference into the live profile: writes take effect there directly, and it is valid only
    // while this game is up.
    UserDataModel& Profile() { return *game.profile->user_data; }
    // Searches the whole scene tree and takes the first one found, or null when the present screen
    // has no tabs. Ask again after a change of screen instead of keeping the pointer.
    TabController* AnyTabs() {
        std::vector<TabController*> all;
        platform::Engine::Current()->root()->GetComponentsInChildren(all);
        return all.empty() ? nullptr : all.front();
    }
    SonglistScrollView* Shown() {
        TabController* tabs = AnyTabs();
        return tabs ? tabs->ListOf(tabs->currTab) : nullptr;
    }
    // Goes through tabElement in order. The home tab is not among these; AllTabs has it in front.
    std::vector<std::string> TabNames() {
        std::vector<std::string> names;
        if (TabController* tabs = AnyTabs())
            for (TabElement* t : tabs->tabElement) names.push_back(t->tab_name);
        return names;
    }
    // The visible row of the song in the shown tab, scrolled into view.
    ItemSongGUI* Row(int songId) {
        // An empty string from SonglistScript means that the step worked, here and in the tests
        // below; comparing with "" puts any other answer into the failure message.
        EXPECT_EQ(SonglistScript::ScrollTo(songId), "");
        SonglistScrollView* list = Shown();
        if (!list) return nullptr;
        // Row 0 of a tab's list is not a song, so songs[i] is in row i + 1: index 3 is row 4. A
        // free-revive entry is passed over even if its id matches. The result is null when the row
        // is not on screen or is of another type.
        for (size_t i = 0; i < list->songs.size(); ++i)
            if (list->songs[i]->id == songId && list->songs[i]->typeData.get() != "free_revive")
                return dynamic_cast<ItemSongGUI*>(list->scroller->VisibleRow(static_cast<int>(i) + 1));
        return nullptr;
    }
    std::vector<std::string> Popups() { return Tiny::PopupController::instance->currentPopups(); }
    // "name placement" of every analytics event called `name`.
    std::vector<std::string> Logged(const std::string& name) {
        std::vector<std::string> out;
        auto text = platform::File::ReadAll(events->path());
        // A log that cannot be read counts as having no events.
        if (!text) return out;
        size_t start = 0;
        // Takes one JSON object per line and stops after the last newline, so an unfinished line
        // at the end is not parsed.
        for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
            auto j = testjson::Parse(text->substr(start, end - start));
            if (j.at("name") != name) continue;
            const auto& p = j["params"];
            // The id may be text, a number or absent. Number 144 with placement songlist gives
            // "144 songlist"; without an id the result is just "songlist", with no space before
            // it.
            const auto id = p.contains("id") ? p["id"] : platform::Json();
            out.push_back((id.is_string() ? id.get<std::string>() + " "
                           : id.is_null() ? ""
                                          : id.dump() + " ") +
                          (p.contains("placement") ? p["placement"].get<std::string>() : ""));
        }
        return out;
    }
    // Does nothing, not even the extra frame, unless TILES_SCREENSHOT_DIR is set. The frame is
    // drawn first so that the picture shows the present state.
    void Keep(const char* name) {
        if (const char* d = std::getenv("TILES_SCREENSHOT_DIR")) {
            h->Frame();
            ASSERT_TRUE(platform::SaveFramePng(h->window.device(), std::string(d) + "/" + name));
        }
    }
};

TEST_F(Songlist, DiamondSongIsBoughtWithEnoughDiamondsAndOffersAdsWithout) {
    struct Case {
        int diamonds;
        bool buys;
    };
    // The song costs 20, so the two cases lie on either side of the limit: the exact price and one
    // short of it. Each Start boots a new game, so a purchase in the first case does not reach the
    // second.
    for (const Case c : {Case{20, true}, Case{19, false}}) {
        SCOPED_TRACE(c.diamonds);
        Start(c.diamonds);
        ItemSongGUI* row = Row(kEntertainer);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->groupLock->activeSelf());
        EXPECT_FALSE(row->groupUnlock->activeSelf());
        EXPECT_EQ(row->priceT->text(), "x20");
        EXPECT_EQ(row->lockVS->stateName(), "diamond");

        // Returns an empty string in both cases, as it reports that the button was used and not
        // that the song was paid for; the profile tells which it was.
        EXPECT_EQ(SonglistScript::Buy(kEntertainer), "");
        h->engine.RunSeconds(0.5f);
        EXPECT_EQ(Screen(), SceneConstant::Songlist);  // bought or not, nothing starts
        EXPECT_EQ(Profile().isSongBought(kEntertainer), c.buys);
        // 20 - 20 leaves 0 after the purchase; with 19 nothing may be taken.
        EXPECT_EQ(Profile().diamond, c.buys ? 0 : c.diamonds);
        EXPECT_EQ(row->groupLock->activeSelf(), !c.buys);  // turned in place, the same row
        EXPECT_EQ(Popups(), c.buys ? std::vector<std::string>{} : std::vector<std::string>{"WatchAds"});
        // The event belongs to the click, so it is logged as well when the diamonds fall short and
        // the ads popup opens.
        EXPECT_THAT(Logged("song_buy"), testing::ElementsAre("144 songlist"));
        if (c.buys) {
            EXPECT_EQ(SonglistScript::Play(kEntertainer), "");
            h->engine.RunSeconds(0.5f);
            EXPECT_EQ(Screen(), SceneConstant::GamePlay);
            EXPECT_EQ(game.services->sessionData.SongId(), kEntertainer);
            EXPECT_EQ(game.services->sessionData.placement, "songlist");
        }
    }
}

TEST_F(Songlist, RowLeaderboardButtonOpensThatSongsRanking) {
    Start(10);
    ItemSongGUI* row = Row(kOdeToJoy);
    ASSERT_NE(row, nullptr);
    platform::Node* board = row->groupSong->Find("Leaderboard");
    ASSERT_NE(board, nullptr);
    board->GetComponent<platform::Button>()->Click();
    h->engine.RunSeconds(0.8f);
    EXPECT_EQ(Screen(), SceneConstant::LeaderboardEachSong);
    auto* screen =
        dynamic_cast<LeaderboardEachSongController*>(platform::ScreenManager::Instance()->screenController());
    ASSERT_NE(screen, nullptr);
    // The screen's name would be the same for any row, so the title is what proves that the button
    // passed on its own row's song.
    EXPECT_EQ(screen->songNameTxt->text(), "Ode to Joy");
}

TEST_F(Songlist, AdSongUnlocksOnlyForAWatchedAdAndOnlyInTheRowThatAsked) {
    Start();
    ItemSongGUI* row = Row(kFurElise);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->lockVS->stateName(), "ads");

    // Closed before the reward: nothing.
    ASSERT_EQ(SonglistScript::Buy(kFurElise), "");
    ASSERT_EQ(ads->shown.size(), 1u);
    EXPECT_EQ(ads->shown[0]->id, "SongPlayWithAd");
    EXPECT_EQ(ads->shown[0]->placement, "song_item");
    ads->CloseEarly(ads->shown[0]);
    h->engine.RunSeconds(0.5f);
    EXPECT_FALSE(Profile().isSongBought(kFurElise));
    EXPECT_EQ(Screen(), SceneConstant::Songlist);

    // A success for someone else's request with the same id and an equal song: not this row's.
    auto foreign = std::make_shared<AdsData>(
        "SongPlayWithAd", "song_item",
        std::shared_ptr<const SongDataModel>(
            std::make_shared<SongDataModel>(*game.services->GetSongModelWithId(kFurElise))));
    // Its id, placement and song data all equal those of the row's request, but the objects are
    // different ones. A row that compared contents would unlock here, so it has to recognise the
    // very request it made.
    ads->Watch(foreign);
    h->engine.RunSeconds(0.5f);
    EXPECT_FALSE(Profile().isSongBought(kFurElise));

    // The song also shows in the piano tab, whose list stays live: one watched ad, one start.
    ASSERT_EQ(SonglistScript::Buy(kFurElise), "");
    // Buying again makes a second request; the first was already closed without a reward, so the
    // ad to finish is shown[1].
    ASSERT_EQ(ads->shown.size(), 2u);
    ads->Watch(ads->shown[1]);
    // Checked before the engine runs again: the purchase is made within the reward event itself,
    // while the change of screen gets half a second.
    EXPECT_TRUE(Profile().isSongBought(kFurElise));
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_EQ(game.services->sessionData.SongId(), kFurElise);
    // Exactly one entry: had the piano tab's row reacted as well, the start would be logged twice.
    EXPECT_THAT(Logged("song_play"), testing::ElementsAre("31 songlist"));

    game.services->GoHome();
    h->engine.RunSeconds(0.5f);
    // Fetched anew, as the list was left for the game and `row` may no longer be the one on
    // screen.
    ItemSongGUI* again = Row(kFurElise);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsLocked());
    EXPECT_TRUE(again->groupUnlock->activeSelf());
}

TEST_F(Songlist, TabsComeFromTheActiveTabsOrElseTheCatalogue) {
    struct Case {
        std::vector<std::string> activeTabs;
        std::vector<std::string> tabs;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"hot", "mp3", "piano"}, {"hot", "mp3", "piano"}, "hot"},
        {{}, {"hot", "piano", "mp3"}, "hot"},  // the catalogue's order of first appearance
        {{"piano", "mp3"}, {"piano", "mp3"}, "piano"},
        // A first tab without songs gets no button: the first tab that has one opens.
        {{"rock", "mp3", "hot"}, {"mp3", "hot"}, "mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.activeTabs));
        // Applied by Boot before the list is made, which is why each case needs a start of its own
        // and not just a change of the configuration.
        Start(10, [&](RemoteConfig& config) { config.activeTabs = c.activeTabs; });
        EXPECT_EQ(TabNames(), c.tabs);
        TabController* tabs = AnyTabs();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->currTab, c.shown);
        // One tab is on and the others are off, yet they all keep their lists: an off list has
        // alpha 0 and does not scroll. For {"rock", "mp3", "hot"} this means mp3 on and hot off,
        // with no button for rock.
        for (TabElement* t : tabs->tabElement) {
            const bool on = t->tab_name == c.shown;
            EXPECT_EQ(t->highlight->activeSelf(), on) << t->tab_name;
            EXPECT_EQ(t->panelTab->canvasGroup->alpha(), on ? 1.0f : 0.0f) << t->tab_name;
            EXPECT_EQ(t->panelTab->scroller->vertical, on) << t->tab_name;
        }
    }
}

TEST_F(Songlist, FreeReviveEntrySitsAtItsConfiguredRowAndGrantsAReviveForAWatchedAd) {
    Start(10, [](RemoteConfig& config) {
        // Three entries for three rules. {"hot", 3} becomes index 3, which is row 4; {"piano", 99}
        // lies past the end of its list; {"hot", 0} would be row 1 if a second entry for the same
        // tab counted.
        config.freeReviveItemConfig.listFreeReviveItem = {{"hot", 3}, {"piano", 99}, {"hot", 0}};
    });
    // Gives the rows holding a free-revive entry and the length of the list with such entries
    // included. An entry appended to a list that ends up n long has index n - 1 and so row n,
    // which is why the two numbers are equal for piano.
    auto entryRows = [this](const std::string& tab) {
        std::vector<int> rows;
        const SonglistScrollView* list = AnyTabs()->ListOf(tab);
        for (size_t i = 0; i < list->songs.size(); ++i)
            if (list->songs[i]->typeData.get() == "free_revive") rows.push_back(static_cast<int>(i) + 1);
        return std::make_pair(rows, static_cast<int>(list->songs.size()));
    };
    EXPECT_EQ(entryRows("hot").first, std::vector<int>{4});  // the first matching entry only
    EXPECT_EQ(entryRows("mp3").first, std::vector<int>{});
    const auto [pianoRows, pianoSongs] = entryRows("piano");
    EXPECT_EQ(pianoRows, std::vector<int>{pianoSongs});  // past the end: appended

    auto* entry = dynamic_cast<ItemSongGUI*>(Shown()->scroller->VisibleRow(4));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->groupGetFreeRevive->activeSelf());
    // These parts may be switched off through a parent, so the whole hierarchy is asked and not
    // just the node's own flag.
    EXPECT_FALSE(entry->groupLock->activeInHierarchy());
    EXPECT_FALSE(entry->groupUnlock->activeInHierarchy());
    EXPECT_FALSE(entry->starLayout->node()->activeInHierarchy());
    Keep("songlist-free-revive.png");

    // The checks below compare with this count, so they hold whatever number of revives the
    // profile starts with.
    const int before = Profile().total_free_revive;
    entry->groupGetFreeRevive->GetComponentInChildren<platform::Button>()->Click();
    ASSERT_EQ(ads->shown.size(), 1u);
    EXPECT_EQ(ads->shown[0]->id, "GetFreeRevive");
    EXPECT_EQ(ads->shown[0]->placement, "get_free_revive");
    ads->CloseEarly(ads->shown[0]);
    // An ad closed early grants nothing, and the entry must still work afterwards: the next click
    // makes a new request.
    EXPECT_EQ(Profile().total_free_revive, before);
    entry->groupGetFreeRevive->GetComponentInChildren<platform::Button>()->Click();
    ads->Watch(ads->shown[1]);
    EXPECT_EQ(Profile().total_free_revive, before + 1);
    EXPECT_EQ(Screen(), SceneConstant::Songlist);
    // Both clicks are logged, the one without a reward too. The event has no id, so just the
    // placement is left.
    EXPECT_THAT(Logged("free_revive_click"), testing::ElementsAre("songlist", "songlist"));
}

TEST_F(Songlist, ListKeepsItsPlaceWhileTheProfileChangesUnderIt) {
    // Enough for the song's price of 20, so the purchase below goes through without the ads popup.
    Start(40);
    platform::ListView* list = Shown()->scroller;
    ItemSongGUI* row = Row(kEntertainer);
    ASSERT_NE(row, nullptr);
    h->engine.RunSeconds(0.3f);
    const float position = list->scrollPosition();
    // At 0 the test would prove nothing, as a list that was rebuilt and jumped to the top would be
    // at 0 as well.
    ASSERT_GT(position, 0);
    // Counts the row objects made so far. Equal numbers later mean that rows were updated in place
    // and not made again.
    const int made = list->rowsCreated();

    ASSERT_EQ(SonglistScript::Buy(kEntertainer), "");
    h->engine.RunSeconds(0.3f);
    EXPECT_EQ(list->scrollPosition(), position);
    EXPECT_EQ(list->rowsCreated(), made);
    // Compares pointers: the row at this index has to be the very object found before the
    // purchase, which makes the next check on `row` meaningful.
    EXPECT_EQ(list->VisibleRow(row->dataIndex()), row);
    EXPECT_FALSE(row->groupLock->activeSelf());

    // A finished run's best result shows in place: two crowns.
    Profile().UpdateSongPlayed(kEntertainer, 900, 5, 120);
    game.services->UpdateGameProfile();
    h->engine.RunSeconds(0.1f);
    // Starts at a value that is no result, so a call that leaves it unset cannot pass for the 5
    // stars recorded above.
    int stars = -1;
    EXPECT_EQ(SonglistScript::Stars(kEntertainer, stars), "");
    EXPECT_EQ(stars, 5);
    EXPECT_EQ(list->scrollPosition(), position);
    EXPECT_EQ(list->rowsCreated(), made);
}

TEST_F(Songlist, RatingPromptComesOnceAfterThreeRunsOfTwoSongs) {
    Start();
    EXPECT_THAT(Popups(), testing::IsEmpty());
    // Two different songs get a result, one half of the condition in the test's name; comeBack
    // sets the number of runs, the other half.
    Profile().UpdateSongPlayed(kOdeToJoy, 10, 1, 10);
    Profile().UpdateSongPlayed(49, 10, 1, 10);
    // Plays one round trip from list to game and back with `runs` as the total, and gives the
    // popups found on return. It closes them before returning, so a prompt from one call is not
    // counted again in the next.
    auto comeBack = [this](int runs) {
        game.services->totalSongPlay = runs;
        game.services->PlayGame(
            std::make_shared<SongDataModel>(*game.services->GetSongModelWithId(kOdeToJoy)), GameMode::Normal,
            "songlist");
        h->engine.RunSeconds(0.5f);
        game.services->GoHome();
        h->engine.RunSeconds(0.5f);
        EXPECT_EQ(Screen(), SceneConstant::Songlist);
        const auto popups = Popups();
        Tiny::PopupController::instance->forceCloseAllPopups();
        return popups;
    };
    EXPECT_THAT(comeBack(2), testing::IsEmpty());
    // 2 runs are too few and 3 bring the prompt. 4 would be enough too, but the prompt has already
    // come once in this process.
    EXPECT_THAT(comeBack(3), testing::ElementsAre("Rating"));
    EXPECT_THAT(comeBack(4), testing::IsEmpty());

    // A player who went to rate is not asked again, even in a new process.
    platform::PlayerPrefs::SetInt(SonglistScreen::KeyRate, 1);
    // Cleared as a new process would find it, so what keeps the prompt away now is the stored
    // KeyRate. The flag is set again on the way even though no popup opens.
    SonglistScreen::isShowRate = false;
    EXPECT_THAT(comeBack(5), testing::IsEmpty());
    EXPECT_TRUE(SonglistScreen::isShowRate);
}

TEST_F(Songlist, DevModeFromTheTestPanelPlaysALockedSongAtOnce) {
    // With no diamonds, a start of the locked song below cannot come from a purchase.
    Start(0);
    // The hidden panel opens from the list's title after the build's count of taps.
    TestTool::activeTest = false;
    // The count is static, so it has to begin at 0 for the number of taps below to be exact.
    TestButton::counter = 0;
    auto* button = platform::Engine::Current()->root()->GetComponentInChildren<TestButton>(false);
    ASSERT_NE(button, nullptr);
    // The panel needs one tap more than unlockCount(): if that were 5, five taps would leave it
    // shut and the sixth would open it.
    for (int i = 0; i < TestButton::unlockCount(); ++i) button->OnClick();
    EXPECT_FALSE(TestTool::activeTest);
    button->OnClick();
    ASSERT_TRUE(TestTool::activeTest);
    ASSERT_NE(TestTool::Instance, nullptr);
    TestTool::Instance->devModeToggle->SetIsOn(true);
    h->engine.RunSeconds(0.1f);
    Keep("songlist-test-panel.png");
    TestTool::Instance->OnClose();

    EXPECT_EQ(SonglistScript::Buy(kEntertainer), "");
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_EQ(game.services->sessionData.SongId(), kEntertainer);
    // Dev mode goes round the lock without a trace in the profile: the song stays unbought and no
    // ad was asked for.
    EXPECT_FALSE(Profile().isSongBought(kEntertainer));
    EXPECT_TRUE(ads->shown.empty());
    // TearDown resets activeTest and the tap counter but not this toggle, so the test turns it off
    // itself.
    TestTool::Instance->devModeToggle->SetIsOn(false);
}

TEST_F(Songlist, NewSongsButtonListsTheUnplayedSongsAndThePopupClosesOnPlay) {
    Start();
    auto* button = platform::Engine::Current()->root()->GetComponentInChildren<NotPlayedSongButton>(true);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->node()->activeSelf());
    // Recorded after the list was built and before the click, so the popup has to read the profile
    // when it opens. It then holds every song but this one, hence size() - 1 below.
    Profile().UpdateSongPlayed(kOdeToJoy, 10, 1, 10);
    button->node()->GetComponent<platform::Button>()->Click();
    EXPECT_THAT(Popups(), testing::ElementsAre("SongList"));
    EXPECT_THAT(Logged("new_song_btn_click"), testing::SizeIs(1));
    auto* popup = platform::Engine::Current()->root()->GetComponentInChildren<SongScrollView>(false);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->songs.size(), game.services->songs().size() - 1);
    for (const auto& song : popup->songs) EXPECT_NE(song->id, kOdeToJoy);
    h->engine.RunSeconds(0.5f);
    Keep("songlist-new-songs-popup.png");

    // Songs begin at row 0 in the popup, unlike in the tabs, where the first song is in row 1.
    auto* first = dynamic_cast<ItemSongGUI*>(popup->scroller->VisibleRow(0));
    ASSERT_NE(first, nullptr);
    // The click below goes to the unlocked part of the row, so a locked first song would make the
    // rest of the test meaningless.
    ASSERT_FALSE(first->IsLocked());
    first->groupUnlock->GetComponent<platform::Button>()->Click();
    h->engine.RunSeconds(0.5f);
    EXPECT_THAT(Popups(), testing::IsEmpty());
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_EQ(game.services->sessionData.SongId(), first->song->id);

    // Every song played: the button stays hidden.
    for (const SongDataModel& s : game.services->songs()) Profile().UpdateSongPlayed(s.id, 1, 0, 1);
    game.services->GoHome();
    h->engine.RunSeconds(0.5f);
    // `true` takes in inactive nodes as well. The button is expected to be hidden now and must
    // still be found to be checked.
    button = platform::Engine::Current()->root()->GetComponentInChildren<NotPlayedSongButton>(true);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->node()->activeSelf());
}

// The home tab leads the bar; its list starts with the last song played, whose music plays.
TEST_F(Songlist, HomeTabStartsWithTheLastSongPlayedPlaysItsMusicAndReplaysIt) {
    // The default music is the game's own sound file, found as the program finds it.
    struct SoundRoot {
        // Made before Start, as bgSong is expected to be loaded right after it; TILES_ASSETS_DIR
        // has to be set in the environment. The destructor changes the root back even when a
        // failed ASSERT leaves the test early.
        SoundRoot() { platform::AudioResources::SetAssetRoot(std::getenv("TILES_ASSETS_DIR")); }
        ~SoundRoot() { platform::AudioResources::SetAssetRoot(""); }
    } soundRoot;
    Start();
    ASSERT_NE(SoundFx::instance->bgSong, nullptr);
    TabController* tabs = AnyTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(tabs->homeTab, nullptr);
    // AllTabs counts the home tab, in front; tabElement, which TabNames reads, does not. That is
    // why the next check lists three names.
    EXPECT_EQ(tabs->AllTabs().front(), tabs->homeTab);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"hot", "mp3", "piano"}));  // the locations' tabs
    EXPECT_EQ(tabs->currTab, "hot");
    SoundFx* fx = SoundFx::instance;
    ASSERT_NE(fx, nullptr);
    // Nothing stored yet: the first catalogue song, which has no recording, so the default music.
    ASSERT_TRUE(game.services->GetLastSongPlayed()->urlSongFile.get().empty());
    EXPECT_TRUE(fx->sourceBG->isPlaying());
    EXPECT_EQ(fx->sourceBG->clip(), fx->bgSong);

    // Back on the list after another screen, with a song that has a recording as the last one.
    auto ode = std::make_shared<SongDataModel>(*game.services->GetSongModelWithId(kOdeToJoy));
    ASSERT_FALSE(ode->urlSongFile.get().empty());
    // Set directly, without playing the song. The visit to another screen that follows makes the
    // list come up again with it.
    game.services->lastSongPlayed = ode;
    ScreenTransition::Instance()->ChangeScreen(SceneConstant::Challenge, false);
    h->engine.RunSeconds(0.3f);
    ScreenTransition::Instance()->ChangeScreen(SceneConstant::Songlist, false);
    h->engine.RunSeconds(0.3f);
    ASSERT_EQ(Screen(), SceneConstant::Songlist);
    // Looked up again because the list's screen was left in between; the earlier pointer is not
    // relied on.
    tabs = AnyTabs();
    ASSERT_EQ(SonglistScript::Tab("home"), "");
    h->engine.RunSeconds(0.3f);
    EXPECT_EQ(tabs->currTab, "home");
    auto* list = tabs->homeTab->List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->node()->GetComponent<platform::CanvasGroup>()->alpha(), 1.0f);
    EXPECT_EQ(tabs->ListOf("hot")->canvasGroup->alpha(), 0.0f);

    // Two rows come before the songs, the disk in row 0 and the ad row in row 1, so song i is in
    // row i + 2: row 2 shows the first song, with m_index 0.
    EXPECT_EQ(list->rowCount(), static_cast<int>(game.services->songs().size()) + 2);
    // The offset of a row is the sum of the heights above it: row 1 starts one disk height down,
    // and the step from row 1 to row 2 is the height of row 1.
    EXPECT_FLOAT_EQ(list->RowOffset(1), HomeScrollView::kDiskHeight);
    EXPECT_FLOAT_EQ(list->RowOffset(2) - list->RowOffset(1), HomeScrollView::kRowHeight);
    auto* disk = dynamic_cast<ItemSongInDisk*>(list->VisibleRow(0));
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->songName->text(), "<b>Ode to Joy</b> - <i>Beethoven</i>");
    ASSERT_NE(list->VisibleRow(1), nullptr);
    EXPECT_NE(list->VisibleRow(1)->node()->GetComponentInChildren<ItemWatchAds>(false), nullptr);
    auto* first = dynamic_cast<ItemSongGUI*>(list->VisibleRow(2));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->song->id, game.services->songs().front().id);
    EXPECT_EQ(first->m_index, 0);

    // The row asked for the song's recording: once decoded it plays in place of the default music.
    EXPECT_EQ(fx->currentSong, kOdeToJoy);
    // Decoding takes time, so the clip is looked at after every 0.05 s, 100 times at most, about 5
    // s of running. The loop ends as soon as the clip changes; if it does not, the comparison with
    // bgSong below fails.
    for (int i = 0; i < 100 && fx->sourceBG->clip() == fx->bgSong; ++i) h->engine.RunSeconds(0.05f);
    EXPECT_TRUE(fx->sourceBG->isPlaying());
    // A null clip would end the loop too and would differ from bgSong, so it is ruled out first.
    ASSERT_NE(fx->sourceBG->clip(), nullptr);
    EXPECT_NE(fx->sourceBG->clip(), fx->bgSong);
    Keep("songlist-home.png");

    disk->node()->GetComponentInChildren<platform::Button>()->Click();
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::GamePlay);
    EXPECT_EQ(game.services->sessionData.SongId(), kOdeToJoy);
    // Rows start a song with the placement "songlist"; this one shows that the start came from the
    // disk.
    EXPECT_EQ(game.services->sessionData.placement, "recent_item");
}

}  // namespace
