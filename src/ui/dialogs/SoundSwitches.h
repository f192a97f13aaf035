#pragma once
// The two sound switches the settings popup shows, kept in the stored preferences: sound
// ("SOUND_SETTING_OPT": 1 or absent = on) and background music ("CACHING_BG_SONG": 0 or absent = on).
// Each write is saved at once. The sound controller takes these over when it arrives; until then
// this is the one place that reads and writes them.
namespace SoundSwitches {

inline constexpr const char* SOUND_SETTING_OPT = "SOUND_SETTING_OPT";
inline constexpr const char* CACHING_BG_SONG = "CACHING_BG_SONG";

bool IsSoundOn();
void SetSoundOn(bool on);
bool IsMusicOn();
void SetMusicOn(bool on);

}  // namespace SoundSwitches
