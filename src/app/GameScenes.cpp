/*
 * Builds the game's screens in code and assembles the node that carries its long-lived services.
 * Screen builders are registered by scene name; a builder makes a node tree under the parent it is
 * given and hands the widgets to a controller component, which fills them from GameServices when
 * shown. Control passes from the song list, which starts or buys a song, to the play screen, built
 * from the service's current run, and on to the result screen, which pays out from the shared
 * session data and goes home. BuildGameScene registers the screens before it wakes the services,
 * so the names exist by the time a service asks for one.
 */
#include "app/GameScenes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/InitGameManager.h"
#include "content/AudioCtrl.h"
#include "content/BuiltinAssets.h"
#include "content/LocalizedText.h"
#include "content/LocationService.h"
#include "content/MainThread.h"
#include "content/RemoteConfigService.h"
#include "content/SongDataModel.h"
#include "content/SoundFx.h"
#include "content/WebRequest.h"
#include "content/XLoader.h"
#include "gameplay/calibration/CalibrationScene.h"
#include "gameplay/loading/LoadSongFileCtrl.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/PlayScreen.h"
#include "online/APIClient.h"
#include "online/AnalyticHelper.h"
#include "online/Analytic_Firebase.h"
#include "online/Analytic_Oruna.h"
#include "online/MessageHelper.h"
#include "online/ads/AdsManager.h"
#include "online/ads/Ads_Admob.h"
#include "online/ads/HouseAdNetwork.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "platform/screens/ScreenController.h"
#include "platform/screens/ScreenManager.h"
#include "session/FacebookManager.h"
#include "session/GameServices.h"
#include "session/LocalParserInitialize.h"
#include "session/UserDataHelper.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/SessionScreenFlow.h"
#include "ui/ads/AdsNotice.h"
#include "ui/ads/WatchAdsPopup.h"
#include "ui/audiotest/AudioTestScreen.h"
#include "ui/challenge/ChallengeScenes.h"
#include "ui/dialogs/DialogScenes.h"
#include "ui/leaderboard/LeaderboardScenes.h"
#include "ui/menu/MenuScene.h"
#include "ui/social/DeviceLoginView.h"
#include "ui/social/SocialLink.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;
using namespace uikit;

namespace {

// A button built in code with its caption following the language, and the game's click.
platform::Button* Localized(platform::Button* button, const char* key) {
    // The button must already have its caption as a Text below it, since both the size change and
    // the translation are applied to that Text.
    platform::Text* caption = button->node()->GetComponentInChildren<platform::Text>(true);
    // Room at both ends, so a long word that has to shrink does not touch the rounded edge.
    caption->node()->GetComponent<platform::RectTransform>()->sizeDelta.x -= 48;
    LocalizedText::Attach(caption, key);
    AudioCtrl::AddTo(button->node());
    return button;
}

// "Loading": shown from the first frame until the first screen.
Node* BuildLoading(Node* parent) {
    Node* root = ScreenRoot("Loading", parent, kInk);
    // Well above the song loader's canvas, which uses 10, so the loading screen covers what opens
    // beneath it.
    root->GetComponent<platform::Canvas>()->sortingOrder = 100;
    root->AddComponent<platform::ScreenController>();
    Label(root, "<b>tiles</b>", {0, 160}, 160, Color::white());
    LocalizedText::Attach(Label(root, "Loading...", {0, -80}, 60, kMuted), "loading");
    return root;
}

// "Songlist": every catalogue song a row, a page at a time; a tap plays it (or buys it first).
class SongListScreen : public platform::ScreenController {
public:
    // Rows stand 130 apart, so nine take 1170 of the 1200 units BuildSongList gives the rows area.
    // A larger count needs a taller area or a smaller step.
    static constexpr int kRowsPerPage = 9;
    // The widget pointers are set by BuildSongList after the component is added. They are null
    // until then, which is why Fill checks them.
    Node* rows = nullptr;
    platform::Text* pageText = nullptr;
    platform::Text* walletText = nullptr;
    // Counted from zero and shown as page + 1. It may be out of range between Turn and Fill, which
    // brings it back.
    int page = 0;

    void OnShow() override {
        Fill();
        // The last song played, or the default music for a first visit or a MIDI-only song.
        GameServices* s = GameServices::instance;
        if (SoundFx* fx = SoundFx::instance) {
            const SongDataModel* last = s && s->sessionData.song ? s->sessionData.song.get() : nullptr;
            if (last)
                fx->PlayBGSong(*last);
            else
                fx->PlayBGSong(platform::AudioClipPtr{});
        }
    }
    void OnEnable() override {
        ScreenController::OnEnable();
        // Prices, scores and captions are written into the rows when they are built, so a change
        // of profile or language has to build them again. The subscriptions are keyed by this, and
        // OnDisable removes them by the same key.
        GameServices::OnGameProfileChange.Add(this, [this] { Fill(); });
        Localization::OnChanged.Add(this, [this] { Fill(); });
    }
    void OnDisable() override {
        GameServices::OnGameProfileChange.Remove(this);
        Localization::OnChanged.Remove(this);
    }

    void Turn(int by) {
        // No range check is needed here, because Fill clamps: Previous on the first page makes -1,
        // which becomes 0 again.
        page += by;
        Fill();
    }

private:
    // Rebuilds the whole page from the services and the profile instead of updating rows in place,
    // so it can be called at any time and as often as needed. Without services or a rows node it
    // leaves the screen as it is.
    void Fill() {
        GameServices* services = GameServices::instance;
        if (!services || !rows) return;
        const auto& songs = services->songs();
        // Rounds up: 20 songs give (20 + 8) / 9 = 3 pages. An empty catalogue still counts as one
        // page, which keeps the clamp below valid, as its upper bound must not fall under 0.
        const int pages = std::max(1, (static_cast<int>(songs.size()) + kRowsPerPage - 1) / kRowsPerPage);
        page = std::clamp(page, 0, pages - 1);
        // Goes from the last child to the first, so the indexes still to come stay right whether
        // or not Destroy takes a child out at once.
        for (size_t i = rows->childCount(); i-- > 0;) platform::Destroy(rows->GetChild(i));
        const UserDataModel* profile =
            UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
        // Until a profile is there the wallet line keeps its earlier text.
        if (walletText && profile)
            walletText->SetText(
                platform::Format(Localization::Get("songlist.wallet", "{0} diamonds   level {1}"),
                                 profile->diamond, static_cast<int>(profile->TranslateEXPToLevel())));
        if (pageText) pageText->SetText(std::to_string(page + 1) + " / " + std::to_string(pages));
        for (int k = 0; k < kRowsPerPage; ++k) {
            const size_t i = static_cast<size_t>(page * kRowsPerPage + k);
            // The last page may be short: with 20 songs, page 2 starts at index 18 and stops at k
            // = 2.
            if (i >= songs.size()) break;
            const SongDataModel& song = songs[i];
            // Locked takes all four: a diamond song, a price above zero, a loaded profile and no
            // purchase in it. Without a profile no song shows as locked.
            const bool locked = song.typeData.get() == "diamond" && song.typeValue > 0 && profile &&
                                !profile->isSongBought(song.id);
            // The offset is measured down from the top of the rows area: -60 for the first row,
            // -190 for the second, -1100 for the ninth.
            Node* row = Rect(rows, "Row", {0, -60.0f - k * 130.0f}, {960, 116}, AnchorPreset::TopCenter);
            Panel(row, Color::white(), 28);
            auto* button = row->AddComponent<platform::Button>();
            Label(row, song.songName.get(), {-90, 0}, 48, kInk, AnchorPreset::Center, 740);
            const UserDataSong* best = profile ? profile->GetSongPlayed(song.id) : nullptr;
            // The right side shows the price of a locked song, else the best score if the song has
            // been played, else the word for play.
            const std::string side =
                locked ? platform::Format(Localization::Get("songlist.price", "{0} diamonds"), song.typeValue)
                : best ? std::to_string(best->score)
                       : Localization::Get("song.play", "Play");
            Label(row, side, {340, 0}, 38, locked ? kWarn : kAccent, AnchorPreset::Center, 250)
                ->SetShrinkToFit(true);
            AudioCtrl::AddTo(row);
            // The handler outlives this call, and the reference points into the service's song
            // list, so the handler keeps its own copy. The locked flag is frozen too; the refill
            // on a profile change replaces the handler along with its row.
            const SongDataModel copy = song;
            button->onClick.Add(this, [copy, locked] {
                GameServices* s = GameServices::instance;
                if (!s) return;
                if (locked)
                    s->SongBuy(copy, "songlist");
                else
                    s->PlayGame(std::make_shared<SongDataModel>(copy), GameMode::Normal, "songlist");
            });
        }
    }
};

Node* BuildSongList(Node* parent) {
    Node* root = ScreenRoot("Songlist", parent, kPaper);
    auto* screen = root->AddComponent<SongListScreen>();
    // Clear of the menu's bars above and below.
    const float top = -kTopBarHeight, bottom = kBottomBarHeight;
    LocalizedText::Attach(Label(root, "<b>Songlist</b>", {0, top - 60}, 80, kInk, AnchorPreset::TopCenter),
                          "songlist.title");
    // Offsets from the top anchor grow downwards as negative numbers and those from the bottom
    // anchor upwards as positive ones, which is why top is the negated bar height and bottom is
    // not.
    screen->walletText = Label(root, "", {0, top - 150}, 44, kAccent, AnchorPreset::TopCenter);
    screen->rows = Rect(root, "Rows", {0, top - 200}, {1080, 1200}, AnchorPreset::TopCenter);
    Localized(MakeButton(root, "Previous", {-330, bottom + 40}, {300, 110}, kInk, AnchorPreset::BottomCenter),
              "button.previous")
        ->onClick.Add(screen, [screen] { screen->Turn(-1); });
    Localized(MakeButton(root, "Next", {330, bottom + 40}, {300, 110}, kInk, AnchorPreset::BottomCenter),
              "button.next")
        ->onClick.Add(screen, [screen] { screen->Turn(1); });
    screen->pageText = Label(root, "", {0, bottom + 95}, 48, kInk, AnchorPreset::BottomCenter, 300);
    return root;
}

// "GamePlay": the play screen for the run's song, under its loader. With no continue screen yet, a
// miss ends the run a second later, as a declined continue does.
class GamePlayScreen : public platform::ScreenController {
public:
    PlayScreen play;
    // Raised by the first miss, so that further misses during the wait do not start a second
    // ending of the same run.
    bool finishing = false;

    void OnEnable() override {
        ScreenController::OnEnable();
        GamePlayCtrl::OnGameMissTile.Add(this, [this] {
            if (!finishing) StartCoroutine(FinishAfterMiss());
        });
    }
    void OnDisable() override { GamePlayCtrl::OnGameMissTile.Remove(this); }

    platform::Task FinishAfterMiss() {
        finishing = true;
        co_await platform::Seconds{1.0f};
        // The services are looked up after the wait, not before it, because they may have gone
        // away in that second.
        if (GameServices* s = GameServices::instance) s->FinishGame();
    }
};

Node* BuildGamePlay(Node* parent) {
    Node* root = Node::Create("GamePlay", parent);
    auto* screen = root->AddComponent<GamePlayScreen>();
    GameServices* services = GameServices::instance;
    // Without services there is no run to build from, so the screen stays a bare node with its
    // controller.
    if (!services) return root;
    // The run must be set up in the services before this scene is opened, because the play field
    // is built from it here.
    screen->play = PlayScreen::Build(services->run, root);

    Node* canvasNode = Node::Create("LoadSongFile", root);
    canvasNode->AddComponent<platform::Canvas>()->sortingOrder = 10;
    // Stretched over the whole canvas at 92 percent opacity, so the play field behind it shows
    // through faintly while the song loads.
    Panel(Rect(canvasNode, "Shade", {0, 0}, {0, 0}, AnchorPreset::StretchAll), {0.08f, 0.09f, 0.13f, 0.92f});
    Label(canvasNode, services->sessionData.SongName(), {0, 220}, 80, Color::white());
    LocalizedText::Attach(Label(canvasNode, "Loading song...", {0, 110}, 48, kMuted), "loading.song");
    Node* track = Rect(canvasNode, "Bar", {0, -20}, {800, 48});
    Panel(track, {1, 1, 1, 0.2f}, 24);
    auto* fill = Panel(Rect(track, "Fill", {0, 0}, {0, 0}, AnchorPreset::StretchAll), kAccent, 24);
    // In this mode the fill amount, from 0 to 1, sets how much of the bar is drawn, so progress
    // needs no resizing.
    fill->type = platform::Image::Type::Filled;
    fill->SetFillAmount(0);

    Node* error = Rect(canvasNode, "GroupDownLoadError", {0, -330}, {920, 520});
    Panel(error, Color::white(), 40);
    LocalizedText::Attach(
        Label(error, "<b>Song not loaded</b>", {0, 170}, 64, kWarn, AnchorPreset::Center, 860),
        "download.title");
    platform::Text* line = Label(error, "", {0, 40}, 40, kInk, AnchorPreset::Center, 820);
    line->node()->GetComponent<platform::RectTransform>()->sizeDelta = {820, 140};
    line->SetWrap(true);
    // Created before the buttons because their click handlers capture it.
    auto* loader = canvasNode->AddComponent<LoadSongFileCtrl>();
    Localized(MakeButton(error, "Retry", {-210, -140}, {360, 120}, kAccent), "download.retry")
        ->onClick.Add(loader, [loader] { loader->TryDownloadAgain(); });
    Localized(MakeButton(error, "Back", {210, -140}, {360, 120}, kInk), "button.back")
        ->onClick.Add(loader, [loader] { loader->BackToHome(); });
    // The error panel starts hidden and is then handed to the loader together with the bar and the
    // message line.
    error->SetActive(false);
    loader->fill = fill;
    loader->groupDownLoadError = error;
    loader->errorText = line;
    return root;
}

// "Result": applies the run to the profile and shows it; one button back to the list.
class ResultScreen : public platform::ScreenController {
public:
    platform::Text* summary = nullptr;

    // Pays out the run as well as showing it. The bonuses are added onto the session's own totals,
    // so this belongs once after a finished run; a plain redraw goes through Show.
    void OnShow() override {
        GameServices* s = GameServices::instance;
        if (!s) return;
        // A reference, not a copy: the bonuses below change the session itself, and Show reads
        // them back. A run of 300 tiles adds 3 diamonds and 300 experience.
        SessionGameData& run = s->sessionData;
        // The end-of-run bonuses: a diamond per hundred tiles, a point of experience per tile.
        run.diamondCollected += run.totalTile / 100;
        run.expCollected += run.totalTile;
        // Comes after the bonuses, so that they are in the session's totals when the reward is
        // given.
        s->RewardWhenGameFinish();
        // Only a challenge run sends its score to the server, and without a client the result is
        // still shown.
        if (run.gameMode == GameMode::Challenge)
            if (APIClient* client = APIClient::Instance()) client->PostScoreToServer(run.score);
        Show();
        // The song just played, or the default music for a MIDI-only one.
        if (SoundFx* fx = SoundFx::instance; fx && run.song) fx->PlayBGSong(*run.song);
    }
    void OnEnable() override {
        ScreenController::OnEnable();
        Localization::OnChanged.Add(this, [this] { Show(); });
    }
    void OnDisable() override { Localization::OnChanged.Remove(this); }
    // Reads the session and changes nothing in it, so a change of language can redraw the text
    // without paying the reward twice.
    void Show() {
        GameServices* s = GameServices::instance;
        if (!s || !summary) return;
        const SessionGameData& run = s->sessionData;
        summary->SetText(run.SongName() + "\n" +
                         platform::Format(Localization::Get("result.summary", "Score {0}   Tiles {1}"),
                                          run.score, run.totalTile) +
                         "\n" +
                         platform::Format(Localization::Get("result.rewards", "+{0} diamonds   +{1} exp"),
                                          run.diamondCollected, run.expCollected));
    }
    // The back key leaves in the same way as the button at the bottom of the screen.
    void OnKeyBack() override {
        if (GameServices* s = GameServices::instance) s->GoHome();
    }
};

Node* BuildResult(Node* parent) {
    Node* root = ScreenRoot("Result", parent, kInk);
    auto* screen = root->AddComponent<ResultScreen>();
    LocalizedText::Attach(Label(root, "<b>Result</b>", {0, 500}, 110, Color::white()), "result.title");
    screen->summary = Label(root, "", {0, 150}, 56, Color::white(), AnchorPreset::Center, 1000);
    screen->summary->node()->GetComponent<platform::RectTransform>()->sizeDelta = {1000, 400};
    screen->summary->SetWrap(true);  // long numbers in a longer language go to another line
    Localized(MakeButton(root, "Songlist", {0, -400}, {480, 140}, kAccent), "result.songlist")
        ->onClick.Add(screen, [] {
            if (GameServices* s = GameServices::instance) s->GoHome();
        });
    return root;
}

}  // namespace

// What is registered here has its counterpart in UnregisterGameScenes; a new screen must be added
// to both.
void RegisterGameScenes() {
    platform::Scenes::Register(SceneConstant::Loading, BuildLoading);
    platform::Scenes::Register(SceneConstant::Menu, BuildMenuScene);
    RegisterDialogScenes();
    RegisterCalibrationScene();
    platform::Scenes::Register(SceneConstant::Songlist, BuildSongList);
    platform::Scenes::Register(SceneConstant::GamePlay, BuildGamePlay);
    platform::Scenes::Register(SceneConstant::Result, BuildResult);
    platform::Scenes::Register(AudioTestScreen::Name, AudioTestScreen::Build);
    RegisterChallengeScenes();
    RegisterLeaderboardScenes();
    WatchAdsPopup::Register();
}

void UnregisterGameScenes() {
    for (const char* n : {SceneConstant::Loading, SceneConstant::Menu, SceneConstant::Songlist,
                          SceneConstant::GamePlay, SceneConstant::Result, AudioTestScreen::Name})
        platform::Scenes::Unregister(n);
    UnregisterChallengeScenes();
    UnregisterDialogScenes();
    UnregisterCalibrationScene();
    UnregisterLeaderboardScenes();
    // The popup is held as a template, not a scene, so it is removed by its template path: the
    // folder prefix and the popup's name.
    platform::Templates::Unregister(std::string("Popups/") + Tiny::PopupNames::WatchAds);
}

namespace {
// The ad provider's build settings: our house ads, two of each kind cached, topped up every 5 s.
AdsConfig HouseAdsConfig() {
    AdsConfig config;
    config.name = "HouseAds";
    // The fields set here are the Android ones; the other identifiers in the config keep their
    // defaults.
    config.appIDAndroid = "tiles-house-ads";
    config.interstitialID_Android = "house-interstitial";
    config.rewardedID_Android = "house-rewarded";
    config.totalCache = 2;
    config.delayRequest = 5.f;
    return config;
}
}  // namespace

GameScene BuildGameScene(platform::AnalyticsBackend* firebase) {
    // Comes first, so that every screen name is known before the services wake and start-up looks
    // for one.
    RegisterGameScenes();
    GameScene g;
    // Inactive while it is put together, so every service wakes with the others in place.
    g.root = Node::Create("GameServices");
    g.root->SetActive(false);
    g.root->AddComponent<gc::MainThread>();
    g.root->AddComponent<RemoteConfigService>();
    g.root->AddComponent<WebRequest>();
    g.root->AddComponent<XLoader>();
    auto* location = g.root->AddComponent<LocationService>();
    location->localizationTxt = BuiltinAssets::LoadText(BuiltinAssets::LoadManifest().localizationTxt);
    // SoundFx is given the address of the play controller's miss event, through which it can hear
    // of missed tiles without being tied to one controller.
    g.root->AddComponent<SoundFx>()->gameMissTile = &GamePlayCtrl::OnGameMissTile;
    g.profile = g.root->AddComponent<UserDataHelper>();
    g.services = g.root->AddComponent<GameServices>();
    g.root->AddComponent<ScreenTransition>();
    g.root->AddComponent<Tiny::PopupController>();
    g.root->AddComponent<SessionScreenFlow>();
    auto* helper = g.root->AddComponent<AnalyticHelper>();
    // Both analytics layers go into the helper's list while the node is still asleep, so the list
    // is complete when the helper wakes.
    helper->analytics.push_back(g.root->AddComponent<Analytic_Firebase>(firebase));
    helper->analytics.push_back(g.root->AddComponent<Analytic_Oruna>());
    g.root->AddComponent<LocalParserInitialize>();
    g.root->AddComponent<FacebookManager>();
    g.root->AddComponent<SocialLink>();
    g.root->AddComponent<DeviceLoginView>();
    g.root->AddComponent<APIClient>();
    g.root->AddComponent<MessageHelper>();
    auto* houseAds = g.root->AddComponent<HouseAdNetwork>();
    auto* provider = g.root->AddComponent<Ads_Admob>();
    // The ad parts form a chain on this one node: the manager lists the provider, and the provider
    // holds the network and its settings. The links are made before anything wakes.
    provider->network = houseAds;
    provider->adsConfig = HouseAdsConfig();
    g.root->AddComponent<AdsManager>()->adsItems.push_back(provider);
    InstallAdsNotice();
    g.manager = g.root->AddComponent<InitGameManager>();
    // Wakes the components above together. Anything they need at wake-up has to be set before this
    // line.
    g.root->SetActive(true);
    // The pointers in the result are borrowed; the components belong to the node tree and live as
    // long as its root.
    return g;
}

LoadSongFileCtrl* CurrentSongLoader() {
    auto* manager = platform::ScreenManager::Instance();
    // Null unless the play screen is the current one and has a controller. RunHeadless asks after
    // its frames whether a song is loading, and slows down to real time while one is.
    if (!manager || manager->currentScreen() != SceneConstant::GamePlay || !manager->screenController())
        return nullptr;
    return manager->screenController()->node()->GetComponentInChildren<LoadSongFileCtrl>(false);
}
