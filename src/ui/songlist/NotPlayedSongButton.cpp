/*
 * Start shows or hides the button by whether any song is still unplayed, and a click opens the
 * popup with the list fetched at that moment. The popup receives a vector of song models, the type
 * SongListPopup casts back to.
 */
#include "ui/songlist/NotPlayedSongButton.h"

#include "online/AnalyticHelper.h"
#include "platform/core/Node.h"
#include "session/GameServices.h"
#include "ui/PopupController.h"
#include "ui/PopupNames.h"

void NotPlayedSongButton::Start() {
    GameServices* services = GameServices::instance;
    node()->SetActive(services && !services->GetNotPlayedSongs().empty());
}

void NotPlayedSongButton::OpenNotPlayedSonglist() {
    GameServices* services = GameServices::instance;
    if (!services) return;
    if (Tiny::PopupController* popups = Tiny::PopupController::instance)
        popups->Popup(Tiny::PopupNames::SongList, services->GetNotPlayedSongs());
    AnalyticHelper::Log(AnalyticHelper::EventName::NEW_SONG_BTN_CLICK);
}
