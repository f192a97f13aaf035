/*
 * Builds the result screen and fills it from the finished run held by GameServices. OnShow asks
 * for an interstitial if one is due, then UpdateState adds the tile bonus, compares the score with
 * the stored best, fills the widgets and hands out the reward. The rewarded flag in the shared
 * session data tells the first filling from later ones. The buttons work from the local copy in
 * sessionData, and the diamonds for an ad come back later as an event through OnAdsEvent.
 */
#include "ui/result/ResultScreen.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "content/AudioCtrl.h"
#include "content/Localization.h"
#include "content/LocalizedText.h"
#include "content/RemoteConfigService.h"
#include "content/SongDataModel.h"
#include "content/SoundFx.h"
#include "online/APIClient.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/GameConstant.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "ui/VisualState.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/StarCrowState.h"
#include "ui/widgets/StarCrownLayout.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using namespace uikit;

namespace {

constexpr Color kResultGold{1.0f, 0.79f, 0.25f, 1};
constexpr Color kResultDiamond{0.31f, 0.82f, 1.0f, 1};

std::shared_ptr<platform::Sprite> ResultIcon(const char* name) {
    return platform::Resources::LoadOptionalSprite(std::string("art/icons/") + name);
}

StarCrowState* ResultIconRow(Node* parent, const char* name, const char* lit, const char* dim, Color plain) {
    Node* row = Rect(parent, name, {0, 0}, {600, 170});
    auto* state = row->AddComponent<StarCrowState>();
    state->sActive = ResultIcon(lit);
    state->sInactive = ResultIcon(dim);
    for (int k = 0; k < 3; ++k) {
        // The icons stand at x -190, 0 and 190, the middle one 20 higher.
        Node* icon = Rect(row, "Icon", {(k - 1) * 190.0f, k == 1 ? 20.0f : 0.0f}, {160, 160});
        // White leaves a loaded sprite's own colors unchanged; without the sprite the panel itself
        // stands in for the icon, in the plain color.
        platform::Image* img = Panel(icon, state->sActive ? Color::white() : plain);
        img->raycastTarget = false;
        state->rdr.push_back(img);
    }
    return state;
}

VSValue ResultTextBinding(std::string property, platform::Text* target, std::vector<std::string> values) {
    VSValue v;
    v.property = std::move(property);
    v.target = target;
    v.stateValues = std::move(values);
    return v;
}

std::string ResultRgba(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

}  // namespace

Node* ResultScreen::Build(Node* parent) {
    Node* root = ScreenRoot("Result", parent, kInk);
    auto* screen = root->AddComponent<ResultScreen>();
    screen->songNameUI = Label(root, "", {0, 760}, 76, Color::white(), AnchorPreset::Center, 960);
    screen->songNameUI->SetShrinkToFit(true);

    Node* stars = Rect(root, "StarBar", {0, 520}, {600, 200});
    screen->starBar = stars->AddComponent<StarCrownLayout>();
    screen->starBar->starBar = ResultIconRow(stars, "Stars", "star", "star_empty", kResultGold);
    screen->starBar->crownBar = ResultIconRow(stars, "Crowns", "crown", "crown_empty", kResultGold);

    screen->scoreUI = Label(root, "0", {0, 270}, 220, Color::white(), AnchorPreset::Center, 900);
    screen->tapTimingUI = Label(root, "", {0, 120}, 40, kMuted, AnchorPreset::Center, 900);

    Node* best = Rect(root, "NewBest", {0, -10}, {900, 100});
    screen->bestText = Label(best, "BEST", {0, 0}, 64, kMuted, AnchorPreset::Center, 900);
    screen->newBest = best->AddComponent<VisualState>();
    screen->newBest->stateNames = {"Best", "NewBest"};
    // State 0 is the muted color and state 1 the gold one, in the order of stateNames. UpdateState
    // sets the words themselves, since they depend on the language.
    screen->newBest->listValue.push_back(
        ResultTextBinding("color", screen->bestText, {ResultRgba(kMuted), ResultRgba(kResultGold)}));
    screen->newBest->SetStateWithoutTransition(0);
    screen->tileUI = Label(root, "0", {0, -100}, 56, Color::white(), AnchorPreset::Center, 900);

    Node* gems = Rect(root, "Diamonds", {0, -230}, {500, 110});
    Panel(Rect(gems, "Icon", {-90, 0}, {90, 90}), kResultDiamond)->sprite = ResultIcon("diamond");
    screen->diamondUI = Label(gems, "+0", {60, 0}, 72, kResultDiamond, AnchorPreset::Center, 260);

    platform::Button* replay = LocalizedText::AttachButton(
        MakeButton(root, "Replay", {-250, -470}, {440, 150}, kAccent), "result.replay");
    replay->onClick.Add(screen, [screen] { screen->Replay(); });
    // Kept so that UpdateState can hide the button for challenge runs.
    screen->replay = replay->node();
    LocalizedText::AttachButton(
        MakeButton(root, "Songlist", {250, -470}, {440, 150}, {0.3f, 0.32f, 0.42f, 1}), "result.songlist")
        ->onClick.Add(screen, [screen] { screen->GoHome(); });

    // Made without a caption, because the words share the button with the amount: they are centred
    // at -80 and the amount at 200.
    platform::Button* ad = MakeButton(root, "", {0, -680}, {700, 150}, {0.16f, 0.62f, 0.86f, 1});
    ad->node()->name = "AdRewardDiamond";
    platform::Text* adCaption = Label(ad->node(), "Watch a video for more diamonds", {-80, 0}, 40,
                                      Color::white(), AnchorPreset::Center, 440);
    adCaption->node()->GetComponent<platform::RectTransform>()->sizeDelta.y = 130;
    adCaption->SetWrap(true);  // two lines in a longer language
    LocalizedText::AttachButton(ad, "result.double", adCaption);
    screen->doubleDiamondText =
        Label(ad->node(), "+5", {200, 0}, 60, {0.75f, 0.95f, 1, 1}, AnchorPreset::Center, 200);
    ad->onClick.Add(screen, [screen] { screen->AdRewardDiamond(); });
    return root;
}

void ResultScreen::OnEnable() {
    ScreenController::OnEnable();
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr data) { OnAdsEvent(e, data); });
    // The best line is set from code, so it must be rewritten here when the language changes. The
    // highlight's state remembers which of the two wordings applies.
    Localization::OnChanged.Add(this, [this] {
        if (bestText && newBest) bestText->SetText(BestWords(newBest->state == 1));
    });
}

void ResultScreen::OnDisable() {
    AdsManager::OnAdsEvent.Remove(this);
    Localization::OnChanged.Remove(this);
}

std::string ResultScreen::BestWords(bool isNewBest) {
    return isNewBest ? Localization::Get("result.new_best", "NEW BEST")
                     : Localization::Get("result.best", "BEST");
}

void ResultScreen::OnShow() {
    // Comes before UpdateState, so on a first showing the check reads the profile before this run
    // has been rewarded.
    ShowInterstitialIfDue();
    UpdateState();
}

void ResultScreen::OnKeyBack() { GoHome(); }

void ResultScreen::ShowInterstitialIfDue() {
    // Without the config service the limit comes from a default-built RemoteConfig.
    const int32_t n = RemoteConfigService::Instance
                          ? RemoteConfigService::Instance->remoteConfig.showFullAdsAtSongStart
                          : RemoteConfig{}.showFullAdsAtSongStart;
    const UserDataModel* profile =
        UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
    // Either count is enough: with a limit of 3, a stored start count of 3 makes the ad due even
    // if the profile counts 2 songs. Without a profile the start count decides alone.
    const bool due = platform::PlayerPrefs::GetInt(GameConstant::SONG_START_COUNT, 0) >= n ||
                     (profile && profile->GetTotalSongPlayed() >= n);
    if (!due) return;
    if (AdsManager* ads = AdsManager::instance)
        ads->Interstitial_Show(std::make_shared<AdsData>(INTERTITIAL_SHOW_RESULT_SCREEN, ""));
}

void ResultScreen::UpdateState() {
    GameServices* services = GameServices::instance;
    if (!services) return;
    // A reference, not a copy: the bonus and the rewarded flag written below stay in the shared
    // session, where the next filling finds them.
    SessionGameData& run = services->sessionData;
    // A run is applied once: filled again (the same run shown twice), the screen only shows it.
    const bool first = !run.rewarded;
    const SongDataModel* song = run.song.get();
    if (first && song) {
        // Logged before the tile bonus is added, so "diamond" is the amount the run arrived with.
        // The play time is rounded to two decimals: 93.456 is sent as 93.46.
        AnalyticHelper::Log(AnalyticHelper::EventName::SONG_END,
                            {"id",
                             int64_t{song->id},
                             "name",
                             song->songName.get(),
                             "type",
                             song->typeData.get(),
                             "song_type",
                             song->SongType(),
                             "play_time",
                             std::nearbyint(static_cast<double>(run.playTime) * 100.0) / 100.0,
                             "star",
                             int64_t{run.star},
                             "score",
                             int64_t{run.score},
                             "continue_count",
                             int64_t{run.continueCount},
                             "diamond",
                             int64_t{run.diamondCollected},
                             "placement",
                             run.placement});
    }
    if (first) {
        // One diamond for each full hundred tiles and one experience point for each tile: 250
        // tiles add 2 diamonds and 250 points, 99 tiles add no diamond. Outside the first filling
        // this would add the bonus again.
        run.diamondCollected += run.totalTile / 100;
        run.expCollected += run.totalTile;
    }
    // The best as it stood before this run.
    const UserDataModel* profile =
        UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
    const UserDataSong* stored = profile ? profile->GetSongPlayed(run.SongId()) : nullptr;
    // A first filling needs a stored record with a lower score: a song without a record, or an
    // equal score, shows as plain best. On a later filling the stored record may already hold this
    // run, so the comparison would fail; the highlight already on this screen is kept instead.
    // sessionData must still be the former copy here, since its flag tells whether this screen has
    // shown an applied run.
    const bool isNewBest =
        first ? stored && stored->score < run.score : sessionData.rewarded && newBest && newBest->state == 1;
    // Copied after the bonus is added, because AdDiamonds reads the diamonds from this copy for
    // the offer's label below.
    sessionData = run;
    hasRun = song != nullptr;

    if (songNameUI) songNameUI->SetText(run.SongName());
    if (diamondUI) diamondUI->SetText(platform::Format("+{0}", run.diamondCollected));
    if (doubleDiamondText) doubleDiamondText->SetText(platform::Format("+{0}", AdDiamonds()));
    if (scoreUI) {
        // A count still running from an earlier filling would write to the same label as the new
        // one.
        countUp_.Kill();
        scoreUI->SetText("0");
        platform::Text* label = scoreUI;
        countUp_ = platform::Tween::Int(0, run.score, 1.0f, [label](int v) {
                       label->SetText(std::to_string(v));
                   }).SetLink(this);
    }
    if (starBar) starBar->ShowStar(run.star);
    // Set without a transition, and read back by the language handler and by the next filling.
    if (newBest) newBest->SetStateWithoutTransition(isNewBest ? 1 : 0);
    if (bestText) bestText->SetText(BestWords(isNewBest));
    if (tileUI) tileUI->SetText(platform::Format("{0}", run.score));
    if (tapTimingUI) tapTimingUI->SetText(run.tapTiming);

    if (first) {
        // Both flags are set before the reward is handed out, so a filling started from within
        // that call would not reward the run twice. The local copy was taken while the flag was
        // still false, so it needs its own update.
        run.rewarded = true;
        sessionData.rewarded = true;
        services->RewardWhenGameFinish();
        // The song just played, or the default music for a MIDI-only one.
        if (SoundFx* fx = SoundFx::instance; fx && song) fx->PlayBGSong(*song);
        // Inside the first filling, so showing the same challenge run again does not post its
        // score a second time.
        if (run.gameMode == GameMode::Challenge) {
            if (APIClient* api = APIClient::instance)
                api->PostScoreToServer(run.score);
            else
                platform::Log::Warning("ResultScreen: no score server client for the challenge run");
        }
    }
    // Replay starts a normal game, so it is not offered after a challenge run. Set on every
    // filling, which also brings the button back when a normal run follows.
    if (replay) replay->SetActive(run.gameMode != GameMode::Challenge);
}

int32_t ResultScreen::AdDiamonds() const {
    // The run's diamonds, tile bonus included, but at least REWARD_DIAMOND: if that were 5, a run
    // with 3 would offer 5 and a run with 12 would offer 12.
    return std::max(GameConstant::REWARD_DIAMOND, sessionData.diamondCollected);
}

void ResultScreen::GoHome() {
    // Both exits share this flag, so pressing back after tapping replay neither logs a second
    // event nor starts a second screen change.
    if (leaving_) return;
    leaving_ = true;
    AnalyticHelper::Log(
        AnalyticHelper::EventName::MENU_CLICK,
        {"tab", std::string(sessionData.gameMode == GameMode::Challenge ? "challenge" : "songlist"),
         "placement", std::string("result")});
    if (GameServices* services = GameServices::instance) services->GoHome();
}

void ResultScreen::Replay() {
    // Checked before the flag is set, so a replay tap without a song leaves the way home working.
    if (leaving_ || !hasRun || !sessionData.song) return;
    leaving_ = true;
    const SongDataModel& song = *sessionData.song;
    AnalyticHelper::Log(AnalyticHelper::EventName::REPLAY_CLICK,
                        {"id", int64_t{song.id}, "name", song.songName.get(), "type", song.typeData.get(),
                         "song_type", song.SongType(), "star", int64_t{sessionData.star}, "score",
                         int64_t{sessionData.score}, "continue_count", int64_t{sessionData.continueCount},
                         "diamond", int64_t{sessionData.diamondCollected}});
    if (GameServices* services = GameServices::instance)
        services->PlayGame(sessionData.song, GameMode::Normal, "result");
}

void ResultScreen::AdRewardDiamond() {
    if (!hasRun) return;
    const int32_t amount = AdDiamonds();
    AnalyticHelper::Log(AnalyticHelper::EventName::FREE_DIAMOND_CLICK, {"diamond", int64_t{amount}});
    // The amount travels with the ad request and comes back in the event, so the player gets what
    // was offered at the tap, even if the screen's run changes meanwhile.
    if (AdsManager* ads = AdsManager::instance)
        ads->Rewarded_Show(std::make_shared<AdsData>(AD_REWARD_DIAMOND, "free_diamond_result", amount));
    else
        platform::Log::Warning("ResultScreen: no ad manager for the diamond offer");
}

void ResultScreen::OnAdsEvent(ADS_EVENT adsEvent, const std::shared_ptr<AdsData>& data) {
    // The event also reports on other ads, such as the interstitial of this screen. Only a
    // successful rewarded ad with this offer's id pays out.
    if (!data || data->id != AD_REWARD_DIAMOND || adsEvent != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) return;
    // The pointer form gives null instead of throwing when the type differs. It matches int32_t
    // exactly, so the amount must be sent as that type, as AdRewardDiamond does; an int64_t would
    // end in the warning.
    const int32_t* amount = std::any_cast<int32_t>(&data->data);
    if (!amount) {
        platform::Log::Warning("ResultScreen: a diamond reward without its amount");
        return;
    }
    if (GameServices* services = GameServices::instance) services->RewardAdDiamonds(*amount);
}
