/*
 * Plays a parsed list of script steps against the running game, trying one step per frame. The
 * host calls AfterFrame when a frame is over; that passes the current step to Step, which answers
 * Done, Failed or Pending. A pending step is tried again after the next frame, with elapsed_ and
 * phase_ carrying its progress between tries. The helpers look up screens, popups, texts and
 * buttons in the live node tree and act through clicks, pointer events or the game's own calls.
 * The first failure ends the script and leaves its reason for the host to print.
 */
#include "app/GameScript.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <thread>

#include "app/GameScriptArgs.h"
#include "app/SonglistScript.h"
#include "content/Localization.h"
#include "content/LocationService.h"
#include "content/SongDataModel.h"
#include "gameplay/continue/GUIContinue.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/DemoPlayer.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/LaneTouch.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "online/AvatarBox.h"
#include "online/ads/AdsManager.h"
#include "online/ads/HouseAdOverlay.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Toggle.h"
#include "platform/listview/ListView.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Screen.h"
#include "platform/render/Text.h"
#include "platform/render/Window.h"
#include "platform/screens/ScreenManager.h"
#include "platform/serial/FloatText.h"
#include "platform/serial/Json.h"
#include "platform/social/SocialSdk.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "ui/MenuScreen.h"
#include "ui/PopupController.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/leaderboard/LeaderboardController.h"
#include "ui/leaderboard/LeaderboardScrollView.h"
#include "ui/menu/MenuBottom.h"
#include "ui/social/ViewProfile.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/InputField.h"

using platform::Node;

namespace {

// Limits are compared with elapsed_, which adds up frame time and not clock time. At the headless
// rate of 60 steps a second, 10 s is 600 frames, however quickly they pass.
constexpr float kDefaultWait = 10;
constexpr float kSongLoadWait = 30;  // demo: the song's files may still be coming in
constexpr float kSettle = 0.5f;      // expect-*: a just-shown screen fills in its texts

using script_args::LanguageOfCode;
using script_args::ParseFloat;
using script_args::ParseInt;

std::string Seconds(float s) { return platform::FloatToText(s); }

// Empty when there is no screen manager, so callers can compare or print the name without a check
// of their own.
std::string CurrentScreen() {
    auto* m = platform::ScreenManager::Instance();
    return m ? m->currentScreen() : std::string();
}

// Joins the popups of two separate owners, the screen manager and the popup controller. A name
// known to both appears twice.
std::vector<std::string> OpenPopups() {
    std::vector<std::string> names;
    if (auto* m = platform::ScreenManager::Instance()) names = m->popupNames();
    if (auto* p = Tiny::PopupController::instance)
        for (const auto& n : p->currentPopups()) names.push_back(n);
    return names;
}

// Searches depth first and skips the whole subtree of an inactive node, so a match is a node that
// is switched on along with all its parents.
Node* FindActive(Node* n, const std::string& name) {
    if (!n->activeInHierarchy()) return nullptr;
    if (n->name == name) return n;
    for (size_t i = 0; i < n->childCount(); ++i)
        if (Node* found = FindActive(n->GetChild(i), name)) return found;
    return nullptr;
}

bool Shown(const std::string& name) {
    // A name may mean a screen, an open popup or any active node, tried in that order from the
    // cheapest to a walk of the whole tree.
    if (CurrentScreen() == name) return true;
    const auto popups = OpenPopups();
    if (std::find(popups.begin(), popups.end(), name) != popups.end()) return true;
    // The search starts at the root's children, so the root's own name cannot match.
    Node* root = platform::Engine::Current()->root();
    for (size_t i = 0; i < root->childCount(); ++i)
        if (FindActive(root->GetChild(i), name)) return true;
    return false;
}

std::vector<platform::Text*> VisibleTexts() {
    std::vector<platform::Text*> texts;
    platform::Engine::Current()->root()->GetComponentsInChildren(texts);
    // Empty texts are dropped too, so what comes back can be read on the screen.
    std::erase_if(texts, [](platform::Text* t) { return !t->isActiveAndEnabled() || t->text().empty(); });
    return texts;
}

// The visible text field whose node is named `name` or whose placeholder shows it.
platform::InputField* FieldNamed(const std::string& name) {
    std::vector<platform::InputField*> fields;
    platform::Engine::Current()->root()->GetComponentsInChildren(fields);
    for (platform::InputField* f : fields) {
        if (!f->isActiveAndEnabled()) continue;
        // The first match in tree order wins. A placeholder may be translated, so the node's name
        // is the steadier choice in a script.
        if (f->node()->name == name || (f->placeholder && f->placeholder->text() == name)) return f;
    }
    return nullptr;
}

platform::Button* ButtonShowing(const std::string& text) {
    for (platform::Text* t : VisibleTexts()) {
        // The whole text has to match here, while expect-text accepts a part of it.
        if (t->text() != text) continue;
        // Climbs from the caption to the nearest usable button above it. A disabled button is
        // passed over, and if none is found, the next text with the same words is tried.
        for (Node* n = t->node(); n; n = n->parent())
            if (auto* b = n->GetComponent<platform::Button>();
                b && b->isActiveAndEnabled() && b->IsInteractable())
                return b;
    }
    return nullptr;
}

// Hands the event straight to the input system in screen pixels, so it takes the path of a real
// pointer from there on.
void Pointer(platform::WindowEventType type, platform::Vec2 screen) {
    platform::WindowEvent e;
    e.type = type;
    e.x = screen.x;
    e.y = screen.y;
    platform::InputSystem::Get().Process(e);
}

// Where a tap in a lane other than the current tile's, level with that tile, lands on the screen.
bool MissPoint(platform::Vec2& out) {
    GamePlayCtrl* ctrl = GamePlayCtrl::instance;
    if (!ctrl || ctrl->gameState != GameState::Playing || !ctrl->alignCamera || !ctrl->gameCamera)
        return false;
    TileData* current = ctrl->GetTileCurrentHit();
    if (!current) return false;
    // Two lanes further on, wrapping at four: lane 0 gives 2 and lane 3 gives 1, so it is another
    // lane whichever one the tile is in.
    const int32_t lane = (current->lane + 2) % 4;
    const float hitLine = ctrl->alignCamera->musicLine ? ctrl->alignCamera->musicLine->position().y : 0;
    // Just above the tile's own height but not below the hit line. With the line at 0, a tile at 3
    // gives 3.1 and a tile at -1 gives 0.
    const float y = std::max(hitLine, current->GetHeight() + 0.1f);
    const platform::Vec3 s =
        ctrl->gameCamera->WorldToScreenPoint({ctrl->alignCamera->lanes[static_cast<size_t>(lane)], y, 0});
    out = {s.x, s.y};
    return true;
}

// The continue screen of the play screen, when it is up.
GUIContinue* ShownContinue() {
    auto* gui = platform::Engine::Current()->root()->GetComponentInChildren<GUIContinue>(false);
    // The component can exist in the scene while its screen is hidden, so finding it is not
    // enough.
    return gui && gui->IsShown() ? gui : nullptr;
}

// Takes null, and answers null for a button that is hidden or disabled, so a caller can treat all
// of these as an option not on offer.
platform::Button* ButtonOn(Node* n) {
    auto* b = n ? n->GetComponent<platform::Button>() : nullptr;
    return b && b->isActiveAndEnabled() && b->IsInteractable() ? b : nullptr;
}

// Network answers come in real time while headless frames race ahead: a step that waits on one
// gives the network a moment each frame.
void LetNetworkRun() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// A loading indicator still showing on the current screen.
bool ScreenLoading() {
    auto* m = platform::ScreenManager::Instance();
    // No screen yet counts as still loading, so the leaderboard step keeps waiting in the middle
    // of a screen change.
    if (!m || !m->screenController()) return true;
    Node* n = m->screenController()->node();
    for (size_t i = 0; i < n->childCount(); ++i)
        if (n->GetChild(i)->name == "Loading" && n->GetChild(i)->activeInHierarchy()) return true;
    return false;
}

// The list a leaderboard step waits for has come: the ranking (the player's place is shown) or the
// friends; a song's ranking hides the loading indicator.
bool ListArrived(const std::string& which) {
    auto* m = platform::ScreenManager::Instance();
    auto* board = m && m->screenController()
                      ? m->screenController()->node()->GetComponent<LeaderboardController>()
                      : nullptr;
    // A screen without this controller has no list to check, so the answer rests on ScreenLoading
    // alone.
    if (!board) return true;
    if (which == "friends") return board->friendsScrollList && board->friendsScrollList->leaderboardItems;
    return board->indexMeText && !board->indexMeText->text().empty();
}

Node* PlayRoot(GamePlayCtrl& ctrl) {
    // One level up where there is one, so a search from here also reaches nodes that sit beside
    // the controller, not just those below it.
    Node* n = ctrl.node();
    return n->parent() ? n->parent() : n;
}

}  // namespace

GameScript::GameScript(std::vector<ScriptStep> steps, Hooks hooks, bool json)
    : steps_(std::move(steps)), hooks_(std::move(hooks)), json_(json) {}

// Returns true while there is more to do; false tells the host to stop the run. At most one step
// finishes per call, so a frame has passed on the result of a step before the next one is tried.
bool GameScript::AfterFrame() {
    if (ended_) return false;
    // Reached by a script with no steps, which ends on the first call without a failure.
    if (index_ >= steps_.size()) {
        ended_ = true;
        return false;
    }
    const ScriptStep& step = steps_[index_];
    // The first try of a step sees elapsed_ at 0 and phase_ at 0; time is added from the second
    // try on. Nothing carries over from the step before except stored members such as the tap
    // point.
    if (!started_) {
        started_ = true;
        elapsed_ = 0;
        phase_ = 0;
    } else {
        // Unscaled time, so a game that slows or stops its own time cannot keep a step from
        // reaching its limit.
        elapsed_ += platform::Time::unscaledDeltaTime;
    }
    const Outcome outcome = Step(step);
    if (outcome == Outcome::Pending) return true;
    // Must come before index_ moves on, because the step's number in the report is taken from it.
    Report(step, outcome == Outcome::Done);
    // A quit ends the script even when more steps follow it.
    if (outcome == Outcome::Failed || step.command == "quit") {
        ended_ = true;
        return false;
    }
    ++index_;
    started_ = false;
    // Ends in the same call as the last step, so no extra frame is run just to find the list used
    // up.
    if (index_ >= steps_.size()) ended_ = true;
    return !ended_;
}

GameScript::Outcome GameScript::Fail(const ScriptStep& step, const std::string& why) {
    (void)step;
    // Steps are numbered from 1 for the reader: index_ 2 is reported as step 3. RunHeadless and
    // RunWindow end with this text on the error stream and exit code 1.
    failure_ = "step " + std::to_string(index_ + 1) + ": " + why;
    return Outcome::Failed;
}

// Tries the step once and must not block, since the game cannot advance until this returns; a
// command that needs time answers Pending. Arguments are read by position, so a step has to arrive
// with those its command needs.
GameScript::Outcome GameScript::Step(const ScriptStep& step) {
    const std::string& c = step.command;
    GameServices* services = GameServices::instance;
    if (c == "wait") {
        float limit = kDefaultWait;
        if (step.args.size() == 2) ParseFloat(step.args[1], limit);
        // Looked for before the limit is tested, so something that appears on the very last frame
        // still counts.
        if (Shown(step.args[0])) return Outcome::Done;
        if (elapsed_ >= limit)
            return Fail(step,
                        "waited " + Seconds(limit) + " s for " + step.args[0] + ", still " + CurrentScreen());
        return Outcome::Pending;
    }
    if (c == "wait-seconds") {
        float limit = 0;
        ParseFloat(step.args[0], limit);
        return elapsed_ >= limit ? Outcome::Done : Outcome::Pending;
    }
    if (c == "play-song") {
        int id = 0;
        ParseInt(step.args[0], id);
        const SongDataModel* song = services ? services->GetSongModelWithId(id) : nullptr;
        // An unknown id fails at once, since waiting will not add the song. A row that cannot be
        // tapped yet is a different matter and is retried below.
        if (!song) return Fail(step, "no song with id " + step.args[0]);
        // Through its row, as a player's tap.
        const std::string why = SonglistScript::Play(id);
        // The SonglistScript calls return an empty string for success and otherwise the reason,
        // which becomes the failure text if it lasts beyond the settling time.
        if (why.empty()) return Outcome::Done;
        return elapsed_ < kSettle ? Outcome::Pending : Fail(step, why);
    }
    if (c == "tab" || c == "scroll-to" || c == "buy-song") {
        int id = 0;
        ParseInt(step.args[0], id);
        const std::string why = c == "tab"         ? SonglistScript::Tab(step.args[0])
                                : c == "scroll-to" ? SonglistScript::ScrollTo(id)
                                                   : SonglistScript::Buy(id);
        if (why.empty()) return Outcome::Done;
        // A list that has just opened builds its tabs and rows over its first frames.
        return elapsed_ < kSettle ? Outcome::Pending : Fail(step, why);
    }
    if (c == "expect-stars") {
        int id = 0, want = 0, shown = 0;
        ParseInt(step.args[0], id);
        ParseInt(step.args[1], want);
        const std::string why = SonglistScript::Stars(id, shown);
        // Needs both a readable row and the right count. Until half a second has gone, either
        // shortfall is put down to the screen still filling in.
        if (why.empty() && shown == want) return Outcome::Done;
        // A row filled this frame lays its stars out now; give it a moment.
        if (elapsed_ < kSettle) return Outcome::Pending;
        // Keeps apart a row that could not be read and one that shows another number, so the
        // message names the real cause.
        if (!why.empty()) return Fail(step, why);
        return Fail(
            step, "song " + step.args[0] + " shows " + std::to_string(shown) + " stars, not " + step.args[1]);
    }
    if (c == "demo") {
        float limit = 0;
        ParseFloat(step.args[0], limit);
        GamePlayCtrl* ctrl = GamePlayCtrl::instance;
        // Phase 0 waits for a song that can be played and puts the demo player in; phase 1 lets it
        // play for the given seconds and takes it out again.
        if (phase_ == 0) {
            // A song that has not begun is ready once its start tile is active; until then there
            // is nothing to tap.
            TileStart* start = ctrl && ctrl->tilePool ? ctrl->tilePool->GetTileStart() : nullptr;
            // Also a run waiting after a continue or on a free revive: the first touch goes on with it.
            const bool ready =
                ctrl && (ctrl->gameState == GameState::Playing ||
                         (ctrl->gameState == GameState::Ready && !ShownContinue()) ||
                         (ctrl->gameState == GameState::Init && start && start->node()->activeInHierarchy()));
            if (!ready) {
                if (elapsed_ >= kSongLoadWait)
                    return Fail(step, "waited " + Seconds(kSongLoadWait) + " s for a song to play, still " +
                                          CurrentScreen());
                return Outcome::Pending;
            }
            // A perfect player's touches, judged as a finger's are.
            if (LaneTouch* touch = PlayRoot(*ctrl)->GetComponentInChildren<LaneTouch>(true)) {
                auto* demo = touch->node()->AddComponent<DemoPlayer>();
                demo->ctrl = ctrl;
                demo->touch = touch;
            } else {
                // Without a lane touch to drive, the controller's own auto mode plays instead.
                ctrl->isAutoMode = true;
            }
            // In this state the song waits for its start tile, so the demo taps it. The pointer is
            // set here, because the ready test accepts this state only with an active start tile.
            if (ctrl->gameState == GameState::Init) {
                start->OnTileTap({});
                start->OnTileUp();
            }
            phase_ = 1;
            // Starts the clock again, so the seconds count from the start of play. With a song
            // that took 12 s to load, demo 5 still plays for 5 s.
            elapsed_ = 0;
            return Outcome::Pending;
        }
        // The controller goes away with its screen, so a run that ended early is reported as a
        // failure and not as a finished demo.
        if (!ctrl) return Fail(step, "the song stopped during the demo, now " + CurrentScreen());
        if (elapsed_ < limit) return Outcome::Pending;
        // Undoes both ways of playing, since either may have been used to start.
        ctrl->isAutoMode = false;
        if (auto* demo = PlayRoot(*ctrl)->GetComponentInChildren<DemoPlayer>(true)) platform::Destroy(demo);
        return Outcome::Done;
    }
    if (c == "miss" || c == "tap") {
        // The press goes out on the first try and the release on the next, so the game runs a
        // frame with the pointer down. The release uses the stored point: by then the tiles have
        // moved, and a newly worked out one could lie elsewhere.
        platform::Vec2 point{pointX_, pointY_};
        if (phase_ == 0) {
            if (c == "miss") {
                if (!MissPoint(point)) return Fail(step, "no song is being played");
            } else {
                float x = 0, y = 0;
                ParseFloat(step.args[0], x);
                ParseFloat(step.args[1], y);
                platform::Canvas canvas;  // the reference canvas every screen uses
                // Script positions are canvas points, so the same script works at any window size;
                // here they become pixels of the current one.
                point =
                    canvas.CanvasToScreen(platform::Screen::width, platform::Screen::height).Apply({x, y});
            }
            Pointer(platform::WindowEventType::PointerDown, point);
            pointX_ = point.x;
            pointY_ = point.y;
            phase_ = 1;
            return Outcome::Pending;
        }
        Pointer(platform::WindowEventType::PointerUp, point);
        return Outcome::Done;
    }
    if (c == "continue-diamonds" || c == "continue-ad" || c == "give-up") {
        // The three continue commands share this wait, so a script can name one right after a miss
        // without a wait step of its own.
        GUIContinue* gui = ShownContinue();
        if (!gui) {
            if (elapsed_ >= kDefaultWait)
                return Fail(step,
                            "waited " + Seconds(kDefaultWait) + " s for Continue, still " + CurrentScreen());
            return Outcome::Pending;
        }
        if (c == "give-up") {
            // The skip button shows once half the countdown has gone.
            platform::Button* skip = ButtonOn(gui->skipBtn);
            // Measured from the start of the step, so the wait for the screen and the wait for its
            // button share the same 10 s.
            if (!skip)
                return elapsed_ >= kDefaultWait ? Fail(step, "the skip button never showed")
                                                : Outcome::Pending;
            skip->Click();
            return Outcome::Done;
        }
        if (c == "continue-diamonds") {
            platform::Button* pay = ButtonOn(gui->diamondGroup);
            // Fails at once, unlike a missing skip button, and gives the price, since a price the
            // player cannot meet is a likely reason.
            if (!pay)
                return Fail(step,
                            "no diamond option: the price is " + std::to_string(gui->Price()) + " diamonds");
            pay->Click();
            return Outcome::Done;
        }
        if (!AdsManager::instance) return Fail(step, "no ad service in this game");
        gui->ShowAdForContinue();
        return Outcome::Done;
    }
    if (c == "tap-text") {
        // There is no retry here: the button has to be visible already, so a script should wait
        // for its screen first.
        platform::Button* b = ButtonShowing(step.rest);
        if (!b) return Fail(step, "no visible button shows \"" + step.rest + "\" on " + CurrentScreen());
        b->Click();
        return Outcome::Done;
    }
    if (c == "type") {
        platform::InputField* field = FieldNamed(step.args[0]);
        if (!field) return Fail(step, "no visible text field " + step.args[0] + " on " + CurrentScreen());
        // The text is cut from the unsplit line to keep its inner spaces: a rest of "Name  Ann
        // Lee" loses the field's name and the blanks after it and leaves "Ann Lee".
        std::string text = step.rest.substr(step.args[0].size());
        // If there is nothing but blanks, the search finds no position and the erase takes the
        // whole string, so the field is given an empty text.
        text.erase(0, text.find_first_not_of(" \t"));
        // As a player types: the field takes focus, gets the text, and editing ends.
        field->ActivateInputField();
        field->OnTextInput(text);
        field->DeactivateInputField();
        return Outcome::Done;
    }
    if (c == "challenge") {
        ScreenTransition* screens = ScreenTransition::Instance();
        if (!screens) return Fail(step, "no screens here");
        screens->ChangeScreen(SceneConstant::Challenge, true);
        return Outcome::Done;
    }
    if (c == "menu-tab" || c == "open-settings") {
        auto* manager = platform::ScreenManager::Instance();
        auto* menu =
            manager && manager->menuShown() ? dynamic_cast<MenuScreen*>(manager->menuController()) : nullptr;
        if (!menu) return Fail(step, "the menu is not shown on " + CurrentScreen());
        if (c == "open-settings") {
            menu->OnSettingClicked();
            return Outcome::Done;
        }
        MenuBottom* bar = menu->menuBot;
        if (!bar || !bar->node()->activeInHierarchy())
            return Fail(step, "the bottom bar is not shown on " + CurrentScreen());
        const std::string& tab = step.args[0];
        // Kept to see whether the tap led anywhere, as the tab handlers return nothing that is
        // looked at here.
        const std::string before = CurrentScreen();
        if (tab == "songlist")
            bar->OnSonglistTap();
        else if (tab == "challenge")
            bar->OnChallengeTap();
        else
            bar->OnLeaderboardClicked();
        // The song list may already be the current screen, so for that tab an unchanged screen is
        // not a failure.
        if (CurrentScreen() == before && tab != "songlist")
            return Fail(step, "the " + tab + " tab leads nowhere in this game");
        return Outcome::Done;
    }
    if (c == "ad-watch" || c == "ad-close") {
        HouseAdOverlay* ad = HouseAdOverlay::Showing();
        if (phase_ == 0) {
            if (!ad) return Fail(step, "no house ad is showing on " + CurrentScreen());
            if (c == "ad-close") {
                ad->Close();
                return Outcome::Done;
            }
            // The limit is fixed while the ad is still there to ask: its time left, the hold after
            // its end and one second to spare. With 5 s left that is 6 s plus the hold.
            adWaitLimit_ = ad->remaining() + HouseAdOverlay::kHoldAfterEnd + 1;
            phase_ = 1;
            return Outcome::Pending;
        }
        if (!ad) return Outcome::Done;  // ran out and closed itself
        if (elapsed_ >= adWaitLimit_) return Fail(step, "the house ad did not end");
        return Outcome::Pending;
    }
    if (c == "language") {
        // The table is read at the end of start-up: a script may switch before that.
        if (!Localization::inited) {
            if (elapsed_ >= kDefaultWait)
                return Fail(step, "waited " + Seconds(kDefaultWait) + " s for the localization table");
            return Outcome::Pending;
        }
        // Turns the script's code into the language name that the table is searched by, which is
        // also the name in the failure message.
        const std::string language = LanguageOfCode(step.args[0]);
        if (!LocationService::SetLanguage(language))
            return Fail(step, "the table has no " + language + " texts");
        return Outcome::Done;
    }
    if (c == "back") {
        // Raises the back event itself instead of a key press, so the handlers run within this
        // call.
        platform::InputSystem::OnBackKey.Raise();
        return Outcome::Done;
    }
    if (c == "screenshot") {
        if (!hooks_.screenshot) return Fail(step, "no screenshots here");
        if (phase_ == 0) {
            // The picture has to be asked for before the frame is drawn, and this runs after one.
            // The request goes out now, and the file is written on the next try, once that frame
            // exists. In a headless run this is what makes the next frame be drawn at all.
            if (hooks_.keepNextFrame) hooks_.keepNextFrame();
            phase_ = 1;
            return Outcome::Pending;
        }
        platform::Status st = hooks_.screenshot(step.rest);
        if (!st) return Fail(step, st.error());
        return Outcome::Done;
    }
    if (c == "expect-text") {
        for (platform::Text* t : VisibleTexts())
            if (t->text().find(step.rest) != std::string::npos) return Outcome::Done;
        // Rows and marquees take their texts a frame or two after their screen shows.
        if (elapsed_ < kSettle) return Outcome::Pending;
        return Fail(step, "no visible text reads \"" + step.rest + "\" on " + CurrentScreen());
    }
    if (c == "login") {
        UserDataHelper* store = UserDataHelper::instance;
        // The check for an answer stands before the code that starts the login, so later tries do
        // not press the button again.
        if (phase_ == 1) {
            // Done once the login shows its code (or links at once, with a token kept from before).
            platform::SocialSdk* sdk = platform::SocialSdk::Current();
            if ((sdk && sdk->PendingPrompt()) || (store && store->IsLogin())) return Outcome::Done;
            if (elapsed_ >= kDefaultWait)
                return Fail(step, "no login code came in " + Seconds(kDefaultWait) + " s");
            LetNetworkRun();
            return Outcome::Pending;
        }
        phase_ = 1;
        // As the login button of the profile view does; without a view on screen, the same call.
        std::vector<ViewProfile*> views;
        platform::Engine::Current()->root()->GetComponentsInChildren(views);
        std::erase_if(views, [](ViewProfile* v) { return !v->isActiveAndEnabled(); });
        // With no store there is nothing to log in to, and with a login in place nothing to do;
        // both count as done.
        if (!store || store->IsLogin()) return Outcome::Done;
        if (!views.empty()) {
            views.front()->BtnLoginFB_Click();
        } else {
            store->LogInWithFacebook([](bool ok) {
                // Just the failure needs handling: a success shows up in IsLogin, which the next
                // tries look at.
                if (!ok) ViewProfile::ShowLoginFailed();
            });
        }
        return Outcome::Pending;
    }
    if (c == "wait-login") {
        // At 60 steps a second the default is 3600 headless frames. With the 2 ms pause in
        // LetNetworkRun they take at least 7.2 s of real time, which is what the person confirming
        // the login has.
        float limit = 60;
        if (!step.args.empty()) ParseFloat(step.args[0], limit);
        UserDataHelper* store = UserDataHelper::instance;
        if (store && store->IsLogin()) return Outcome::Done;
        if (elapsed_ >= limit) return Fail(step, "waited " + Seconds(limit) + " s for the login to link");
        LetNetworkRun();
        return Outcome::Pending;
    }
    if (c == "scroll-list") {
        // The first list shown on the current screen, moved as a drag would leave it.
        auto* m = platform::ScreenManager::Instance();
        std::vector<platform::ListView*> lists;
        if (m && m->screenController()) m->screenController()->node()->GetComponentsInChildren(lists);
        std::erase_if(lists, [](platform::ListView* l) { return !l->isActiveAndEnabled(); });
        if (lists.empty()) return Fail(step, "no list shows on " + CurrentScreen());
        // The list is looked up again on the second try, so the step fails if the scroll made it
        // disappear.
        if (phase_ == 0) {
            float to = 0;
            ParseFloat(step.args[0], to);
            lists.front()->SetScrollPosition(to);
            phase_ = 1;
            return Outcome::Pending;  // the rows come in on this frame's layout
        }
        return Outcome::Done;
    }
    if (c == "wait-pictures") {
        float limit = kDefaultWait;
        if (!step.args.empty()) ParseFloat(step.args[0], limit);
        // Nothing on its way also counts before any picture has been asked for, so a script should
        // let the list appear first.
        if (AvatarBox::PicturesInFlight() == 0) return Outcome::Done;
        if (elapsed_ >= limit) return Fail(step, "pictures still coming after " + Seconds(limit) + " s");
        LetNetworkRun();
        return Outcome::Pending;
    }
    if (c == "background") {
        // Pause and resume follow each other with no frame between them, so the game handles both
        // before it runs on.
        platform::Engine::Current()->SetApplicationPaused(true);
        platform::Engine::Current()->SetApplicationPaused(false);
        return Outcome::Done;
    }
    if (c == "leaderboard") {
        const std::string& which = step.args[0];
        const std::string screen =
            which == "song" ? SceneConstant::LeaderboardEachSong : SceneConstant::Leaderboard;
        // Three phases: ask for the screen, wait until it is the current one, then wait for its
        // list. The time limit covers them together.
        if (phase_ == 0) {
            ScreenTransition* t = ScreenTransition::instance;
            if (!t) return Fail(step, "no screen flow");
            std::any data;
            if (which == "song") {
                int id = 0;
                ParseInt(step.args[1], id);
                const SongDataModel* song = services ? services->GetSongModelWithId(id) : nullptr;
                if (!song) return Fail(step, "no song with id " + step.args[1]);
                // Passed on as a copy of the whole song model; the receiving screen must take it
                // out as that same type.
                data = *song;
            }
            if (CurrentScreen() != screen) t->ChangeScreen(screen, false, nullptr, data);
            phase_ = 1;
            return Outcome::Pending;
        }
        // Runs once, on arrival. The friends tab is switched on here because the toggle does not
        // exist before the screen does, and the test below can already succeed in the same call.
        if (phase_ == 1 && CurrentScreen() == screen) {
            if (which == "friends")
                if (auto* m = platform::ScreenManager::Instance())
                    if (auto* board = m->screenController()->node()->GetComponent<LeaderboardController>())
                        if (board->friendBtn) board->friendBtn->SetIsOn(true);
            phase_ = 2;
        }
        if (phase_ == 2 && !ScreenLoading() && ListArrived(which)) return Outcome::Done;
        // The message tells which stage was reached: loading if the screen opened but its list did
        // not come, else the screen the game is still on.
        if (elapsed_ >= kDefaultWait)
            return Fail(step, "waited " + Seconds(kDefaultWait) + " s for the " + which +
                                  " leaderboard, still " + (phase_ == 2 ? "loading" : CurrentScreen()));
        LetNetworkRun();
        return Outcome::Pending;
    }
    if (c == "quit") {
        // Just asks the engine to stop; AfterFrame ends the script on this command as well, so the
        // host leaves its loop either way.
        platform::Engine::Current()->Quit();
        return Outcome::Done;
    }
    return Fail(step, "unknown command \"" + c + "\"");
}

void GameScript::Report(const ScriptStep& step, bool ok) {
    // Without the JSON option nothing is printed per step, and a failure still reaches the user
    // through failure().
    if (!json_ || !hooks_.print) return;
    platform::Json j;
    j["step"] = index_ + 1;
    j["command"] = step.rest.empty() ? step.command : step.command + " " + step.rest;
    j["ok"] = ok;
    // Screen, popups and wallet are read after the step has acted, so the line shows its result. A
    // step that changes screens over several frames may still report the old one.
    j["screen"] = CurrentScreen();
    j["popups"] = OpenPopups();
    const UserDataModel* profile =
        UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
    // Zero stands for a missing profile as well as an empty one, so the line has the same fields
    // from the first step on.
    j["diamond"] = profile ? profile->diamond : 0;
    j["exp"] = profile ? profile->exp : 0;
    hooks_.print(j.dump());
}
