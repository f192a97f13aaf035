#pragma once
// The home list's first row: the last song played, with a button to play it again. Becoming active
// starts that song's recording as the background music (the default loop for a MIDI-only song).
#include <memory>

#include "content/SongDataModel.h"
#include "platform/listview/ListViewRow.h"

class ScrollText;

class ItemSongInDisk : public platform::ListViewRow {
public:
    std::shared_ptr<const SongDataModel> song;
    ScrollText* songName = nullptr;

    void PlaySong();
    void RefreshCellView() override;
    void OnEnable() override;
};
