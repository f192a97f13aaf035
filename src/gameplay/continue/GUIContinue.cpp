/*
 * Builds the continue overlay and decides, on each miss, whether the run gets another offer or
 * ends. A miss either waits for the free-revive offer, ends the run, or fills the timer and
 * schedules ShowOverlay, which starts the countdown that Update runs down. Buttons, background
 * taps and ad reports then act on that one offer through the shared timer, isCountdown and
 * isFinished. Once isFinished is set, later misses, taps and reports return at once. The price and
 * the limit both follow currentContinue, which goes up by one with each offer.
 */
#include "gameplay/continue/GUIContinue.h"

#include <algorithm>
#include <cmath>

#include "content/AudioCtrl.h"
#include "content/Localization.h"
#include "content/LocalizedText.h"
#include "content/RemoteConfigService.h"
#include "content/SongDataModel.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileFreeRevive.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using namespace uikit;

namespace {

// Takes the taps on the shade around the buttons.
class ContinueBackgroundTap : public platform::Component, public platform::IPointerClickHandler {
public:
    // Set by Build to the screen whose canvas holds the shade; taps do nothing while it is null.
    GUIContinue* owner = nullptr;
    void OnPointerClick(platform::PointerEventData&) override {
        if (owner) owner->OnBackgroundClick();
    }
};

// Null when there are no game services, in which case both log methods send nothing. The record
// belongs to GameServices.
SessionGameData* ContinuedRun() {
    return GameServices::instance ? &GameServices::instance->sessionData : nullptr;
}

// The run goes to its end: the result screen shows how its taps were timed.
void EndContinuedRun() {
    GameServices* services = GameServices::instance;
    if (!services) return;
    // Written before FinishGame, so the description is already in the session data when the run is
    // closed.
    if (GamePlayCtrl* ctrl = GamePlayCtrl::instance)
        services->sessionData.tapTiming = ctrl->tapTiming.Describe();
    services->FinishGame();
}

}  // namespace

GUIContinue* GUIContinue::Build(Node* parent) {
    Node* root = Node::Create("GUIContinue", parent);
    auto* gui = root->AddComponent<GUIContinue>();

    // The component sits on root and only this child is switched on and off, so it stays enabled
    // and keeps hearing misses while the overlay is hidden.
    Node* canvasNode = Node::Create("Continue", root);
    canvasNode->AddComponent<platform::Canvas>()->sortingOrder = 30;  // above the play display
    Node* shade = Rect(canvasNode, "Shade", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    Panel(shade, {0.06f, 0.07f, 0.12f, 0.86f});
    shade->AddComponent<ContinueBackgroundTap>()->owner = gui;

    platform::Text* title = Label(canvasNode, "Continue?", {0, 640}, 96, Color::white());
    title->SetFontStyle(1);
    LocalizedText::Attach(title, "continue.title");

    // The ring: a pie that empties as time runs out, its middle cut out by a disc of the shade.
    Node* ring = Rect(canvasNode, "Ring", {0, 250}, {520, 520});
    // The ring's images and its number take no pointer hits, so a tap on them can reach the shade
    // behind and count as a background tap.
    Panel(ring, {1, 1, 1, 0.12f}, 260)->raycastTarget = false;
    Node* fillNode = Rect(ring, "Fill", {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    platform::Image* fill = Panel(fillNode, kAccent, 260);
    fill->type = platform::Image::Type::Filled;
    fill->fillMethod = platform::Image::FillMethod::Radial360;
    fill->fillOrigin = platform::Image::kRadialTop;
    fill->raycastTarget = false;
    // The disc is centred in the ring, so (520 - 420) / 2 = 50 units of the pie stay visible all
    // round.
    Panel(Rect(ring, "Hole", {0, 0}, {420, 420}), {0.1f, 0.11f, 0.17f, 1}, 210)->raycastTarget = false;
    platform::Text* count = Label(ring, "5", {0, 0}, 200, Color::white(), AnchorPreset::Center, 400);
    count->raycastTarget = false;

    LocalizedText::AttachButton(MakeButton(canvasNode, "Watch a video", {0, -170}, {700, 150}, kAccent),
                                "continue.watch_ad")
        ->onClick.Add(gui, [gui] { gui->ShowAdForContinue(); });

    platform::Button* pay = MakeButton(canvasNode, "", {0, -360}, {700, 150}, {0.16f, 0.62f, 0.86f, 1});
    Node* payNode = pay->node();
    payNode->name = "DiamondGroup";
    LocalizedText::AttachButton(
        pay, "continue.diamonds",
        Label(payNode, "Use diamonds", {-90, 0}, 56, Color::white(), AnchorPreset::Center, 400));
    // The words are localized and stay fixed, while this separate label is rewritten by
    // OnGameMissTile with the price of each offer that can be paid.
    platform::Text* price =
        Label(payNode, "-2", {200, 0}, 60, {0.75f, 0.95f, 1, 1}, AnchorPreset::Center, 200);
    pay->onClick.Add(gui, [gui] { gui->ContinueWithDiamond(); });

    platform::Button* skip = LocalizedText::AttachButton(
        MakeButton(canvasNode, "No, thanks", {0, -600}, {460, 120}, kInk), "continue.no_thanks");
    skip->node()->name = "Skip";
    skip->onClick.Add(gui, [gui] { gui->SkipBtnClicked(); });

    gui->canvasContinue = canvasNode;
    gui->imageFill = fill;
    gui->textCountdown = count;
    gui->diamondGroup = payNode;
    gui->textDiamond = price;
    gui->skipBtn = skip->node();
    canvasNode->SetActive(false);
    return gui;
}

// canvasContinue is still null if this runs before Build has assigned it; Build therefore hides
// the canvas itself as its last step.
void GUIContinue::Awake() {
    if (canvasContinue) canvasContinue->SetActive(false);
}

// Without a remote config the limit keeps its default of 5.
void GUIContinue::Start() {
    if (RemoteConfigService* config = RemoteConfigService::Instance)
        maxContinueCount = config->remoteConfig.maxContinueCount;
}

void GUIContinue::OnEnable() {
    GamePlayCtrl::OnGameMissTile.Add(this, [this] { OnGameMissTile(); });
    TileFreeRevive::OnCancelRevive.Add(this, [this] {
        // Set before the miss is handled again; otherwise OnGameMissTile would see the free revive
        // as still on offer and return a second time.
        cancelFreeRevive = true;
        OnGameMissTile();
    });
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr data) { OnAdsEvent(e, data); });
}

// The events are static and their handlers capture this component, so each one added in OnEnable
// must be removed here, or it would still be called after the component is gone.
void GUIContinue::OnDisable() {
    GamePlayCtrl::OnGameMissTile.Remove(this);
    TileFreeRevive::OnCancelRevive.Remove(this);
    AdsManager::OnAdsEvent.Remove(this);
}

bool GUIContinue::IsShown() const { return canvasContinue && canvasContinue->activeSelf(); }

void GUIContinue::OnGameMissTile() {
    GameServices* services = GameServices::instance;
    if (isFinished || !services) return;
    // A free-revive item is offered for this miss first; its time-out brings the miss back here.
    if (services->CanUseFreeRevive() && !cancelFreeRevive) return;
    SessionGameData& run = services->sessionData;
    // Challenge runs get no offer: the first miss that gets this far ends them without the
    // one-second delay.
    if (run.gameMode == GameMode::Challenge) {
        FinishGame();
        return;
    }
    // Holds the number of offers made before this one, which is what the analytics report: 0 for
    // the first offer, 1 for the second.
    run.continueCount = currentContinue;
    currentContinue += 1;
    // With a limit of 5, the first five misses get an offer; the sixth makes currentContinue 6 and
    // ends the run. A limit of 0 ends it on the first miss.
    if (currentContinue > maxContinueCount && maxContinueCount != -1) {
        StartCoroutine(FinishGameWithDelay());
        return;
    }
    const UserDataModel* profile =
        UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
    // Price() is read after currentContinue went up, so the first offer costs 2 * 1 = 2 diamonds
    // and the third 2 * 3 = 6. Without a profile the diamond button stays hidden.
    const bool canPay = profile && profile->diamond >= Price();
    if (diamondGroup) diamondGroup->SetActive(canPay);
    if (canPay && textDiamond) textDiamond->SetText("-" + std::to_string(Price()));
    if (imageFill) imageFill->SetFillAmount(1);
    timer = timeToFill;
    isFinished = false;
    // Hidden again for each offer; Update brings it back once less than half of the time is left.
    if (skipBtn) skipBtn->SetActive(false);
    if (textCountdown) textCountdown->SetText(platform::Format("{0}", static_cast<int>(std::ceil(timer))));
    // Drops a show still pending from an earlier miss, so that one offer cannot be opened by
    // another's delay.
    showDelay_.Kill();
    if (cancelFreeRevive) {
        ShowOverlay();
    } else {
        // Real time: the delay holds whatever the game's time scale.
        showDelay_ = platform::Tween::DelayedCall(1.0f, [this] { ShowOverlay(); }).SetLink(this);
    }
    // Cleared once used, so the next miss waits for its own free-revive offer and gets the normal
    // delay.
    cancelFreeRevive = false;
}

// The countdown starts here and not at the miss, so the delay before the overlay takes nothing off
// the ring. A run finished during that delay shows no overlay.
void GUIContinue::ShowOverlay() {
    if (isFinished) return;
    if (canvasContinue) canvasContinue->SetActive(true);
    isCountdown = true;
}

void GUIContinue::HideOverlay() {
    if (canvasContinue) canvasContinue->SetActive(false);
}

// Runs only while an offer counts down. With 5 seconds in all and 2.4 left, the fill is 0.48, the
// number rounds up to 3 and the skip button appears. Rounding up means 0 is shown only when no
// time is left.
void GUIContinue::Update() {
    if (isFinished || !isCountdown || !(timer > 0)) return;
    timer = std::max(0.0f, timer - platform::Time::deltaTime);
    const float fill = std::clamp(timer / timeToFill, 0.0f, 1.0f);
    if (imageFill) imageFill->SetFillAmount(fill);
    if (textCountdown) textCountdown->SetText(platform::Format("{0}", static_cast<int>(std::ceil(timer))));
    if (fill < 0.5f && skipBtn && !skipBtn->activeSelf()) skipBtn->SetActive(true);
}

void GUIContinue::ShowAdForContinue() {
    if (isFinished || !IsShown()) return;
    // Frozen before the request goes out, so that an answer arriving during the call can restart
    // the countdown without being overwritten afterwards.
    isCountdown = false;
    LogContinue(AnalyticHelper::EventName::CONTINUE_CLICK, "ads");
    platform::Log::Debug("Show ads for Continue");
    if (AdsManager* ads = AdsManager::instance) {
        ads->Rewarded_Show(std::make_shared<AdsData>(SHOW_AD_FOR_CONTINUE, "continue"));
    } else {
        // No ad service in this build: nothing would ever answer, so the countdown goes on.
        platform::Log::Warning("GUIContinue: no ad manager; the countdown goes on");
        isCountdown = true;
    }
}

void GUIContinue::OnAdsEvent(ADS_EVENT adsEvent, const std::shared_ptr<AdsData>& data) {
    // The event reports on other ads too; the id picks out the one requested by ShowAdForContinue.
    if (!data || data->id != SHOW_AD_FOR_CONTINUE) return;
    // Only the offer on screen is answered: a late or repeated report after it closed does nothing.
    if (isFinished || !IsShown()) return;
    if (adsEvent == ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) {
        // Hiding the overlay also closes the offer: IsShown() turns false, so a repeated success
        // report is not logged twice.
        HideOverlay();
        isCountdown = false;
        LogContinue(AnalyticHelper::EventName::CONTINUE, "ads");
    } else if (adsEvent != ADS_EVENT::REWARDED_ADS_OPEN) {
        // Failed, not available or closed without the reward. An ad that has just opened keeps the
        // countdown frozen: our ads play above a running game, which a phone's would pause.
        isCountdown = true;
    }
}

// Whether the player can pay was settled at the miss, when the button was shown or hidden; the
// balance is not checked again here. Price() is unchanged since then, as only a new miss raises
// currentContinue. Hiding the overlay makes a second tap return early instead of charging again.
void GUIContinue::ContinueWithDiamond() {
    if (isFinished || !IsShown()) return;
    isCountdown = false;
    LogContinue(AnalyticHelper::EventName::CONTINUE_CLICK, "diamond");
    if (GameServices* services = GameServices::instance) services->MinusDiamond(Price());
    HideOverlay();
    LogContinue(AnalyticHelper::EventName::CONTINUE, "diamond");
}

void GUIContinue::SkipBtnClicked() {
    if (isFinished) return;
    // Zeroed before logging, so a skip is reported with no time left, whatever the ring showed.
    timer = 0;
    LogTimed(AnalyticHelper::EventName::SKIP_CLICK);
    FinishGame();
}

// A tap also restarts a countdown frozen by an ad request. The time is logged after the second is
// taken off: a tap at 3.4 logs 2.4. A tap at 0.6 is held at 0 and ends the run.
void GUIContinue::OnBackgroundClick() {
    if (isFinished) return;
    if (!isCountdown && timer > 0) isCountdown = true;
    timer = std::max(0.0f, timer - 1.0f);
    LogTimed(AnalyticHelper::EventName::CONTINUE_BG_CLICK);
    if (timer <= 0) FinishGame();
}

// The flags are set before the run is closed, so anything that closing it triggers finds this
// screen already finished.
void GUIContinue::FinishGame() {
    isCountdown = false;
    isFinished = true;
    EndContinuedRun();
}

platform::Task GUIContinue::FinishGameWithDelay() {
    isCountdown = false;
    // Set before the wait, not after it, so misses and taps during that second cannot start an
    // offer or end the run twice.
    isFinished = true;
    co_await platform::Seconds{1.0f};  // game time; the task dies with the play screen
    EndContinuedRun();
}

// The list alternates keys and values. "time" is what remains on the ring, in seconds with at most
// two decimals, so callers must change timer before calling if the change is to be reported.
void GUIContinue::LogContinue(const char* eventName, const char* type) {
    const SessionGameData* run = ContinuedRun();
    if (!run) return;
    AnalyticHelper::Log(eventName,
                        {"id", int64_t{run->SongId()}, "name", run->SongName(), "continue_count",
                         int64_t{run->continueCount}, "type", std::string(type), "score", int64_t{run->score},
                         "star", int64_t{run->star}, "time", platform::Format("{0:0.##}", timer)});
}

// The same record without "type", for events that involve no way of paying.
void GUIContinue::LogTimed(const char* eventName) {
    const SessionGameData* run = ContinuedRun();
    if (!run) return;
    AnalyticHelper::Log(eventName, {"id", int64_t{run->SongId()}, "name", run->SongName(), "continue_count",
                                    int64_t{run->continueCount}, "score", int64_t{run->score}, "star",
                                    int64_t{run->star}, "time", platform::Format("{0:0.##}", timer)});
}
