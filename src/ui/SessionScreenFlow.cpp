/*
 * Forwards the session's screen requests to whichever ScreenTransition or popup controller exists
 * at the moment of the call. With none, the call does nothing.
 */
#include "ui/SessionScreenFlow.h"

#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"

void SessionScreenFlow::Awake() { SessionScreens::current = this; }

void SessionScreenFlow::OnDestroy() {
    // Another instance may have installed itself since; its registration must survive this one's
    // end.
    if (SessionScreens::current == this) SessionScreens::current = nullptr;
}

void SessionScreenFlow::ChangeScreen(Screen screen, std::function<void()> onActive) {
    ScreenTransition* transition = ScreenTransition::instance;
    // onActive is dropped here without being called.
    if (!transition) return;
    // A value other than GamePlay or Songlist leads to Result.
    const char* name = screen == Screen::GamePlay   ? SceneConstant::GamePlay
                       : screen == Screen::Songlist ? SceneConstant::Songlist
                                                    : SceneConstant::Result;
    transition->ChangeScreen(name, true, std::move(onActive));
}

void SessionScreenFlow::HideMenu() {
    if (ScreenTransition* transition = ScreenTransition::instance) transition->HideMenu();
}

void SessionScreenFlow::ShowMenu() {
    if (ScreenTransition* transition = ScreenTransition::instance) transition->ShowMenu();
}

void SessionScreenFlow::OpenWatchAds() {
    if (Tiny::PopupController* popups = Tiny::PopupController::instance)
        popups->Popup(Tiny::PopupNames::WatchAds);
}
