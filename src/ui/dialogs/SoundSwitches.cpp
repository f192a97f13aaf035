#include "ui/dialogs/SoundSwitches.h"

#include "platform/core/Log.h"
#include "platform/storage/PlayerPrefs.h"

using platform::PlayerPrefs;

namespace SoundSwitches {
namespace {
void SaveSoundSwitches() {
    if (!PlayerPrefs::Save()) platform::Log::Warning("cannot save the sound settings");
}
}  // namespace

bool IsSoundOn() { return PlayerPrefs::GetInt(SOUND_SETTING_OPT, 1) == 1; }

void SetSoundOn(bool on) {
    if (on == IsSoundOn()) return;
    PlayerPrefs::SetInt(SOUND_SETTING_OPT, on ? 1 : 0);
    SaveSoundSwitches();
}

bool IsMusicOn() { return PlayerPrefs::GetInt(CACHING_BG_SONG, 0) <= 0; }

void SetMusicOn(bool on) {
    PlayerPrefs::SetInt(CACHING_BG_SONG, on ? 0 : 1);
    SaveSoundSwitches();
}

}  // namespace SoundSwitches
