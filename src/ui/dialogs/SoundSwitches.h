#pragma once
// The two sound switches the settings popup shows, through the sound controller: sound
// ("SOUND_SETTING_OPT": 1 or absent = on) and background music ("CACHING_BG_SONG": 0 or absent = on),
// each stored and saved at once, the music started or stopped to match.
namespace SoundSwitches {

bool IsSoundOn();
void SetSoundOn(bool on);
bool IsMusicOn();
void SetMusicOn(bool on);

}  // namespace SoundSwitches
