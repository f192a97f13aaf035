#include "ui/dialogs/SoundSwitches.h"

#include "content/SoundFx.h"
#include "platform/core/Log.h"
#include "platform/storage/PlayerPrefs.h"

namespace SoundSwitches {

bool IsSoundOn() { return SoundFx::IsEnableSound(); }

void SetSoundOn(bool on) { SoundFx::SetEnableSound(on); }

bool IsMusicOn() { return SoundFx::GetStateSongBG() <= 0; }

void SetMusicOn(bool on) {
    const int state = on ? 0 : 1;
    if (SoundFx* sound = SoundFx::instance) {
        sound->ChangeStateBGSong(state);
        return;
    }
    // No sound controller (a popup shown on its own): the switch is still kept.
    platform::PlayerPrefs::SetInt(SoundFx::CACHING_BG_SONG, state);
    if (!platform::PlayerPrefs::Save()) platform::Log::Warning("cannot save the sound settings");
}

}  // namespace SoundSwitches
