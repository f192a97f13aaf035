# Libraries of the desktop back ends, linked into tiles_desktop. One block per back end.

# Window, drawing, text and images: SDL2 with SDL2_ttf and SDL2_image.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
target_link_libraries(tiles_desktop PUBLIC SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)

# Audio back end: a PulseAudio server (libpulse) or SDL2's sound drivers, MP3 (libmpg123), Ogg
# Vorbis (stb_vorbis), the SoundTouch pitch stage and the fluidsynth piano renderer.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(TILES_AUDIO_LIBS REQUIRED IMPORTED_TARGET libmpg123 soundtouch stb libpulse)
find_package(FluidSynth QUIET)
if(TARGET FluidSynth::libfluidsynth)
  set(TILES_AUDIO_FLUIDSYNTH_LIB FluidSynth::libfluidsynth)
else()
  pkg_check_modules(TILES_AUDIO_FLUIDSYNTH_PC REQUIRED IMPORTED_TARGET fluidsynth)
  set(TILES_AUDIO_FLUIDSYNTH_LIB PkgConfig::TILES_AUDIO_FLUIDSYNTH_PC)
endif()
target_link_libraries(tiles_desktop PUBLIC SDL2::SDL2 PkgConfig::TILES_AUDIO_LIBS ${TILES_AUDIO_FLUIDSYNTH_LIB})

# Web requests (platform/net/desktop/CurlTransport): libcurl's multi interface.
pkg_check_modules(TILES_CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
target_link_libraries(tiles_desktop PUBLIC PkgConfig::TILES_CURL)

# Local content server (platform/net/desktop/ContentServer): cpp-httplib. Its defines change the
# library's class layouts, so they stay with the one file that includes it.
# zlib gzips text and code it serves (the browser build's page, script and wasm).
pkg_check_modules(TILES_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(ZLIB REQUIRED)
target_link_libraries(tiles_desktop PRIVATE PkgConfig::TILES_HTTPLIB ZLIB::ZLIB)

# Crypto (platform/crypto/desktop): OpenSSL's libcrypto.
find_package(OpenSSL 3.0 REQUIRED COMPONENTS Crypto)
target_link_libraries(tiles_desktop PUBLIC OpenSSL::Crypto)
