#include "content/BgSongSetting.h"

#include "content/SoundFx.h"
#include "platform/render/Image.h"
#include "platform/storage/PlayerPrefs.h"

void BgSongSetting::ChangeState() {
    state = SoundFx::GetStateSongBG();
    if (img) img->sprite = state < 1 ? on : off;
}

void BgSongSetting::OnChangeStateTap() {
    state = state == 0 ? 1 : 0;
    if (SoundFx::instance) {
        SoundFx::instance->ChangeStateBGSong(state);
    } else {
        // No controller (a tool without music): the switch is still the player's to keep.
        platform::PlayerPrefs::SetInt(SoundFx::CACHING_BG_SONG, state);
        platform::PlayerPrefs::Save();
    }
    ChangeState();
}
