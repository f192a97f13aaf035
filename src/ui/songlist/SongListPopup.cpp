#include "ui/songlist/SongListPopup.h"

#include <vector>

#include "content/SongDataModel.h"
#include "ui/PopupController.h"
#include "ui/songlist/ItemSongGUI.h"
#include "ui/songlist/SongScrollView.h"

void SongListPopup::OnActived(const std::any& data) {
    const auto* songs = std::any_cast<std::vector<SongDataModel>>(&data);
    if (!songs || !songScrollView) return;
    songScrollView->Init(*songs);
    // Keyed by the popup, so opening it again does not add a second handler.
    songScrollView->OnPlayGame.Add(this, [this](ItemSongGUI&) {
        if (Tiny::PopupController* popups = Tiny::PopupController::instance) popups->Close(doAnimation);
    });
}
