#pragma once
// Hooks the desktop libraries into the portable sound code: MP3 (libmpg123) and Ogg Vorbis
// (stb_vorbis) decoding, the SoundTouch pitch stage, and the piano sample bank behind "Piano/",
// caching its notes under `dataDir`/cache; the asset root becomes the program's assets/ folder when
// it has one and none was set. Call once at start-up, before the first
// AudioSystem is made (its pitch stage is made with it).
#include <string>

namespace platform {

void InstallDesktopAudio(const std::string& dataDir);

}  // namespace platform
