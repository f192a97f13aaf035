#pragma once
// The browser build's sound decoders and effects: MP3 through the browser's decoder, Ogg Vorbis
// through stb_vorbis, and the key-holding pitch stage through SoundTouch compiled to wasm (the same
// library and settings as the desktop, so a held key sounds the same; the browser's own
// pitch-preserving playback would need the music outside our mixer, away from the song clock).
namespace platform {

void InstallWebAudio();

}  // namespace platform
