#pragma once
// The new-songs button: shown while some catalogue song has no best result, it opens the "SongList"
// popup with those songs.
#include "platform/core/Component.h"

class NotPlayedSongButton : public platform::Component {
public:
    void OpenNotPlayedSonglist();
    void Start() override;
};
