/*
 * Asks for the menu bars each time the screen is enabled, then decides from the profile's song
 * total and this process's play count whether to open the rating popup.
 */
#include "ui/songlist/SonglistScreen.h"

#include "platform/storage/PlayerPrefs.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"
#include "ui/ScreenTransition.h"

void SonglistScreen::OnEnableFS() {
    if (ScreenTransition* screens = ScreenTransition::instance) screens->ShowMenu();
    MaybeAskForRating();
}

void SonglistScreen::MaybeAskForRating() {
    if (isShowRate) return;
    const GameServices* services = GameServices::instance;
    const UserDataModel* profile =
        UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
    if (!services || !profile) return;
    if (profile->GetTotalSongPlayed() < kMinSongsFinished || services->totalSongPlay < kMinRunsThisProcess)
        return;
    // Set only once both minimums are met, so an activation that falls short leaves the question
    // open for the next one. A stored answer of 0 or more ends it here without a popup.
    isShowRate = true;
    const bool rated =
        platform::PlayerPrefs::HasKey(KeyRate) && platform::PlayerPrefs::GetInt(KeyRate, -1) >= 0;
    if (rated) return;
    if (Tiny::PopupController* popups = Tiny::PopupController::instance)
        popups->Popup(Tiny::PopupNames::Rating);
}
