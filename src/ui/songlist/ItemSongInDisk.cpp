#include "ui/songlist/ItemSongInDisk.h"

#include "content/SoundFx.h"
#include "content/WebRequest.h"
#include "platform/core/Format.h"
#include "session/GameServices.h"
#include "ui/widgets/ScrollText.h"

// Only on becoming active: a profile change refreshes the label but must not ask for the music again.
void ItemSongInDisk::OnEnable() {
    RefreshCellView();
    if (!song || !SoundFx::instance) return;
    // A built-in song's recording is found offline too, as a run finds it.
    if (GameServices* services = GameServices::instance; services && !song->urlSongFile.get().empty())
        services->CacheEmbedFile(WebRequest::CombineFileSong(WebRequest::SongKey(*song), "mp3"));
    SoundFx::instance->PlayBGSong(*song);
}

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
