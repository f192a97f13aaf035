/*
 * Keeps the bottom bar in step with the current scene, opens the settings popup and changes to the
 * challenge screen. Enabling it first applies the scene already showing, then listens for later
 * changes until it is disabled.
 */
#include "ui/MenuScreen.h"

#include <algorithm>

#include "platform/screens/Scenes.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/menu/MenuBottom.h"

MenuScreen::MenuScreen() : sceneShowBottom{SceneConstant::Songlist, SceneConstant::Leaderboard} {}

void MenuScreen::CheckShowBottomMenu(const std::string& sceneName) {
    if (!menuBot) return;
    if (std::find(sceneShowBottom.begin(), sceneShowBottom.end(), sceneName) != sceneShowBottom.end())
        menuBot->Show(sceneName == SceneConstant::Songlist);
    else
        menuBot->Hide();
}

void MenuScreen::GoChallenge() {
    // The request is dropped when no such scene exists or no transition object is there to carry
    // it out.
    if (!platform::Scenes::Has(SceneConstant::Challenge)) return;
    if (ScreenTransition* transition = ScreenTransition::instance)
        transition->ChangeScreen(SceneConstant::Challenge, false);
}

void MenuScreen::OnSettingClicked() {
    Tiny::PopupController* popups = Tiny::PopupController::instance;
    if (!popups) return;
    // A second tap while it is open would stack the one popup object twice.
    const auto& open = popups->currentPopups();
    if (std::find(open.begin(), open.end(), Tiny::PopupNames::Setting) != open.end()) return;
    popups->Popup(Tiny::PopupNames::Setting);
}

void MenuScreen::OnEnable() {
    ScreenController::OnEnable();
    ScreenTransition* transition = ScreenTransition::instance;
    // The listener below hears only later changes, so the present scene is applied by hand.
    // Without a transition the empty name matches no listed scene and the bar hides.
    CheckShowBottomMenu(transition ? transition->currentScene : std::string());
    ScreenTransition::OnSceneChange.Add(this, [this](const std::string& name) { CheckShowBottomMenu(name); });
    loaded = true;
}

void MenuScreen::OnDisable() { ScreenTransition::OnSceneChange.Remove(this); }
