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
#include "content/TestTool.h"
#include "content/WebRequest.h"
#include "content/XLoader.h"
#include "gameplay/calibration/CalibrationScene.h"
#include "gameplay/continue/GUIContinue.h"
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
#include "ui/result/ResultScreen.h"
#include "ui/social/DeviceLoginView.h"
#include "ui/social/SocialLink.h"
#include "ui/songlist/SonglistScene.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;
using namespace uikit;

namespace {

// "Loading": shown from the first frame until the first screen.
Node* BuildLoading(Node* parent) {
    Node* root = ScreenRoot("Loading", parent, kInk);
    root->GetComponent<platform::Canvas>()->sortingOrder = 100;
    root->AddComponent<platform::ScreenController>();
    Label(root, "<b>tiles</b>", {0, 160}, 160, Color::white());
    LocalizedText::Attach(Label(root, "Loading...", {0, -80}, 60, kMuted), "loading");
    return root;
}

// "GamePlay": the play screen for the run's song, under its loader, with the continue screen.
class GamePlayScreen : public platform::ScreenController {
public:
    PlayScreen play;
};

Node* BuildGamePlay(Node* parent) {
    Node* root = Node::Create("GamePlay", parent);
    auto* screen = root->AddComponent<GamePlayScreen>();
    GameServices* services = GameServices::instance;
    if (!services) return root;
    screen->play = PlayScreen::Build(services->run, root);
    GUIContinue::Build(root);

    Node* canvasNode = Node::Create("LoadSongFile", root);
    canvasNode->AddComponent<platform::Canvas>()->sortingOrder = 10;
    Panel(Rect(canvasNode, "Shade", {0, 0}, {0, 0}, AnchorPreset::StretchAll), {0.08f, 0.09f, 0.13f, 0.92f});
    Label(canvasNode, services->sessionData.SongName(), {0, 220}, 80, Color::white());
    LocalizedText::Attach(Label(canvasNode, "Loading song...", {0, 110}, 48, kMuted), "loading.song");
    Node* track = Rect(canvasNode, "Bar", {0, -20}, {800, 48});
    Panel(track, {1, 1, 1, 0.2f}, 24);
    auto* fill = Panel(Rect(track, "Fill", {0, 0}, {0, 0}, AnchorPreset::StretchAll), kAccent, 24);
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
    auto* loader = canvasNode->AddComponent<LoadSongFileCtrl>();
    LocalizedText::AttachButton(MakeButton(error, "Retry", {-210, -140}, {360, 120}, kAccent),
                                "download.retry")
        ->onClick.Add(loader, [loader] { loader->TryDownloadAgain(); });
    LocalizedText::AttachButton(MakeButton(error, "Back", {210, -140}, {360, 120}, kInk), "button.back")
        ->onClick.Add(loader, [loader] { loader->BackToHome(); });
    error->SetActive(false);
    loader->fill = fill;
    loader->groupDownLoadError = error;
    loader->errorText = line;
    return root;
}

Node* BuildResult(Node* parent) { return ResultScreen::Build(parent); }

}  // namespace

void RegisterGameScenes() {
    platform::Scenes::Register(SceneConstant::Loading, BuildLoading);
    platform::Scenes::Register(SceneConstant::Menu, BuildMenuScene);
    RegisterDialogScenes();
    RegisterCalibrationScene();
    RegisterSonglistScreen();
    platform::Scenes::Register(SceneConstant::GamePlay, BuildGamePlay);
    platform::Scenes::Register(SceneConstant::Result, BuildResult);
    platform::Scenes::Register(AudioTestScreen::Name, AudioTestScreen::Build);
    RegisterChallengeScenes();
    RegisterLeaderboardScenes();
    WatchAdsPopup::Register();
}

void UnregisterGameScenes() {
    for (const char* n : {SceneConstant::Loading, SceneConstant::Menu, SceneConstant::GamePlay,
                          SceneConstant::Result, AudioTestScreen::Name})
        platform::Scenes::Unregister(n);
    UnregisterChallengeScenes();
    UnregisterDialogScenes();
    UnregisterCalibrationScene();
    UnregisterSonglistScreen();
    UnregisterLeaderboardScenes();
    platform::Templates::Unregister(std::string("Popups/") + Tiny::PopupNames::WatchAds);
}

namespace {
// The ad provider's build settings: our house ads, two of each kind cached, topped up every 5 s.
AdsConfig HouseAdsConfig() {
    AdsConfig config;
    config.name = "HouseAds";
    config.appIDAndroid = "tiles-house-ads";
    config.interstitialID_Android = "house-interstitial";
    config.rewardedID_Android = "house-rewarded";
    config.totalCache = 2;
    config.delayRequest = 5.f;
    return config;
}
}  // namespace

GameScene BuildGameScene(platform::AnalyticsBackend* firebase) {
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
    g.root->AddComponent<SoundFx>()->gameMissTile = &GamePlayCtrl::OnGameMissTile;
    g.profile = g.root->AddComponent<UserDataHelper>();
    g.services = g.root->AddComponent<GameServices>();
    g.root->AddComponent<ScreenTransition>();
    g.root->AddComponent<Tiny::PopupController>();
    g.root->AddComponent<SessionScreenFlow>();
    auto* helper = g.root->AddComponent<AnalyticHelper>();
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
    provider->network = houseAds;
    provider->adsConfig = HouseAdsConfig();
    g.root->AddComponent<AdsManager>()->adsItems.push_back(provider);
    InstallAdsNotice();
    g.manager = g.root->AddComponent<InitGameManager>();
    // The hidden test panel, above every screen; the song list's title is its test button.
    Node* testCanvas = Node::Create("TestPanel", g.root);
    testCanvas->AddComponent<platform::Canvas>()->sortingOrder = 900;
    TestTool::CreatePanel(testCanvas);
    g.root->SetActive(true);
    return g;
}

LoadSongFileCtrl* CurrentSongLoader() {
    auto* manager = platform::ScreenManager::Instance();
    if (!manager || manager->currentScreen() != SceneConstant::GamePlay || !manager->screenController())
        return nullptr;
    return manager->screenController()->node()->GetComponentInChildren<LoadSongFileCtrl>(false);
}
