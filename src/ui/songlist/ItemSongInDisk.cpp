#include "ui/songlist/ItemSongInDisk.h"

#include "platform/core/Format.h"
#include "session/GameServices.h"
#include "ui/widgets/ScrollText.h"

void ItemSongInDisk::OnEnable() { RefreshCellView(); }

void ItemSongInDisk::RefreshCellView() {
    GameServices* services = GameServices::instance;
    if (!services) return;
    song = services->GetLastSongPlayed();
    if (song && songName)
        songName->SetText(
            platform::Format("<b>{0}</b> - <i>{1}</i>", song->songName.get(), song->author.get()));
}

void ItemSongInDisk::PlaySong() {
    if (GameServices* services = GameServices::instance; services && song)
        services->PlayGame(song, GameMode::Normal, "recent_item");
}
