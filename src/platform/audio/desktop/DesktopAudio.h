#pragma once
// Hooks the desktop libraries into the portable sound code: MP3 (libmpg123) and Ogg Vorbis
// (stb_vorbis) decoding, the SoundTouch pitch stage, and the piano sample bank behind "Piano/",
// caching its notes under `dataDir`/cache; the asset root becomes the program's assets/ folder when
// it has one and none was set. Call once at start-up, before the first
// AudioSystem is made (its pitch stage is made with it).
#include <string>

#include "platform/core/Expected.h"

namespace platform {

void InstallDesktopAudio(const std::string& dataDir);

class AudioSystem;

// Moves the audio system onto the sound card: a PulseAudio server when one runs (the song clock then
// reads its played position), else SDL's drivers. SDL_AUDIODRIVER set to anything but "pulseaudio",
// or TILES_AUDIO_PULSE=0, goes straight to SDL.
Status UseSoundCard(AudioSystem& audio);

}  // namespace platform
