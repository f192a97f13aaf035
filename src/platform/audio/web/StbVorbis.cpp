// stb_vorbis's code for the browser build (the desktop links Debian's libstb instead); the decoder
// itself is platform/audio/desktop/VorbisDecoder.cpp.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunused-value"
#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wsign-compare"
#endif
#include <stb_vorbis.h>
