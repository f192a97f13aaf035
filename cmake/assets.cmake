# Game content: everything under assets/ is hand-written source; the build turns it into the
# resource root the game loads at run time, ${CMAKE_BINARY_DIR}/assets (next to the `tiles`
# program). Every step is a custom command with its inputs listed, so only what changed is rebuilt.
#
#   songs/*.abc        -> content/data/Songs/<cache name>.mid (+ .mp3 for songs with a recording)
#   tables/songs.txt   -> content/data/Configs/songdata_global.txt, embed.json
#   tables/*           -> content/data/Configs/localization.txt, remote_config.json
#   art/**/*.svg       -> art/**/*.png
#   ads/*.svg, ads/house_ads.json -> content/data/Ads/ (the house ads the content server publishes)
#   (soundfont)        -> Piano/21.ogg ... Piano/108.ogg
#   sounds/            -> sounds/miss.wav, sounds/click.wav, sounds/menu_theme.mp3
#   themes/, fonts.json copied as they are
#
# The folder content/ is what `tiles serve` publishes as the content server.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(TILES_ABC2MIDI abc2midi REQUIRED)
find_program(TILES_FLUIDSYNTH fluidsynth REQUIRED)
find_program(TILES_LAME lame REQUIRED)
find_program(TILES_OGGENC oggenc REQUIRED)
find_program(TILES_RSVG rsvg-convert REQUIRED)
set(TILES_SOUNDFONT "/usr/share/sounds/sf2/FluidR3_GM.sf2" CACHE FILEPATH
    "General MIDI soundfont the recordings and piano samples are rendered with")
# TILES_CONTENT_URL (the top CMakeLists.txt): the content server the catalogue's song URLs point at.
if(NOT EXISTS "${TILES_SOUNDFONT}")
  message(FATAL_ERROR "Soundfont ${TILES_SOUNDFONT} not found (Debian package fluid-soundfont-gm)")
endif()

set(TILES_ASSET_SRC ${CMAKE_SOURCE_DIR}/assets)
set(TILES_ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
set(TILES_ASSET_WORK ${CMAKE_BINARY_DIR}/assets_work)
set(TILES_SCRIPTS ${CMAKE_SOURCE_DIR}/scripts)
set(TILES_SONG_TOOLS --abc2midi ${TILES_ABC2MIDI} --fluidsynth ${TILES_FLUIDSYNTH}
    --lame ${TILES_LAME} --soundfont ${TILES_SOUNDFONT})
file(MAKE_DIRECTORY ${TILES_ASSET_OUT} ${TILES_ASSET_WORK}/songs ${TILES_ASSET_OUT}/sounds)
set(TILES_ASSET_OUTPUTS)

# Songs: the game's MIDI (the chart voices) and, for songs marked "recording", the rendered MP3.
file(GLOB TILES_SONG_SOURCES CONFIGURE_DEPENDS ${TILES_ASSET_SRC}/songs/*.abc)
set(TILES_SONG_OUTPUTS)
foreach(abc IN LISTS TILES_SONG_SOURCES)
  get_filename_component(name ${abc} NAME_WE)
  # Whether a song has a recording decides the outputs, so it is read at configure time.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abc})
  file(STRINGS ${abc} recording REGEX "^%[ \t]*tiles:.*recording")
  set(mid ${TILES_ASSET_WORK}/songs/${name}.mid)
  add_custom_command(OUTPUT ${mid}
    COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_song.py ${abc} --midi ${mid} ${TILES_SONG_TOOLS}
    DEPENDS ${abc} ${TILES_SCRIPTS}/build_song.py
    COMMENT "Song ${name}: MIDI" VERBATIM)
  list(APPEND TILES_SONG_OUTPUTS ${mid})
  if(recording)
    set(mp3 ${TILES_ASSET_WORK}/songs/${name}.mp3)
    add_custom_command(OUTPUT ${mp3}
      COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_song.py ${abc} --mp3 ${mp3} ${TILES_SONG_TOOLS}
      DEPENDS ${abc} ${TILES_SCRIPTS}/build_song.py
      COMMENT "Song ${name}: recording" VERBATIM)
    list(APPEND TILES_SONG_OUTPUTS ${mp3})
  endif()
endforeach()

# Catalogue, content server folder and the list of built-in files.
set(TILES_CONFIGS ${TILES_ASSET_OUT}/content/data/Configs)
add_custom_command(OUTPUT ${TILES_CONFIGS}/songdata_global.txt ${TILES_ASSET_OUT}/embed.json
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_catalogue.py
          --table ${TILES_ASSET_SRC}/tables/songs.txt --abc-dir ${TILES_ASSET_SRC}/songs
          --songs ${TILES_ASSET_WORK}/songs --content-url ${TILES_CONTENT_URL} --out ${TILES_ASSET_OUT}
  DEPENDS ${TILES_ASSET_SRC}/tables/songs.txt ${TILES_SONG_OUTPUTS} ${TILES_SONG_SOURCES}
          ${TILES_SCRIPTS}/build_catalogue.py ${TILES_SCRIPTS}/build_song.py
  COMMENT "Song catalogue" VERBATIM)
list(APPEND TILES_ASSET_OUTPUTS ${TILES_CONFIGS}/songdata_global.txt ${TILES_ASSET_OUT}/embed.json)

# Files taken as they are.
function(tiles_copy_asset src dst)
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
    DEPENDS ${src} VERBATIM)
  set(TILES_ASSET_OUTPUTS ${TILES_ASSET_OUTPUTS} ${dst} PARENT_SCOPE)
endfunction()
tiles_copy_asset(${TILES_ASSET_SRC}/tables/localization.txt ${TILES_CONFIGS}/localization.txt)
# The build fails on a text a player would see untranslated: an empty or missing cell in any language,
# or a key the code asks for that the table lacks (the message gives the row to add).
file(GLOB_RECURSE TILES_LOCALIZED_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${TILES_ASSET_WORK}/localization.checked
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/check_localization.py ${TILES_ASSET_SRC}/tables/localization.txt
          --src ${CMAKE_SOURCE_DIR}/src --stamp ${TILES_ASSET_WORK}/localization.checked
  DEPENDS ${TILES_ASSET_SRC}/tables/localization.txt ${TILES_SCRIPTS}/check_localization.py
          ${TILES_LOCALIZED_SOURCES}
  COMMENT "Localization table check" VERBATIM)
list(APPEND TILES_ASSET_OUTPUTS ${TILES_ASSET_WORK}/localization.checked)
tiles_copy_asset(${TILES_ASSET_SRC}/tables/remote_config.json ${TILES_ASSET_OUT}/remote_config.json)
tiles_copy_asset(${TILES_ASSET_SRC}/fonts.json ${TILES_ASSET_OUT}/fonts.json)
file(GLOB TILES_THEME_SOURCES CONFIGURE_DEPENDS ${TILES_ASSET_SRC}/themes/*.json)
foreach(theme IN LISTS TILES_THEME_SOURCES)
  get_filename_component(name ${theme} NAME)
  tiles_copy_asset(${theme} ${TILES_ASSET_OUT}/themes/${name})
endforeach()

# Art: every SVG becomes a PNG at the size the SVG declares.
file(GLOB_RECURSE TILES_ART_SOURCES CONFIGURE_DEPENDS ${TILES_ASSET_SRC}/art/*.svg)
foreach(svg IN LISTS TILES_ART_SOURCES)
  file(RELATIVE_PATH rel ${TILES_ASSET_SRC} ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel ${rel})
  get_filename_component(dir ${TILES_ASSET_OUT}/${rel} DIRECTORY)
  add_custom_command(OUTPUT ${TILES_ASSET_OUT}/${rel}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${TILES_RSVG} -o ${TILES_ASSET_OUT}/${rel} ${svg}
    DEPENDS ${svg} VERBATIM)
  list(APPEND TILES_ASSET_OUTPUTS ${TILES_ASSET_OUT}/${rel})
endforeach()

# House ads: their pictures and list are published by the content server.
set(TILES_ADS_OUT ${TILES_ASSET_OUT}/content/data/Ads)
tiles_copy_asset(${TILES_ASSET_SRC}/ads/house_ads.json ${TILES_ADS_OUT}/house_ads.json)
file(GLOB TILES_AD_SOURCES CONFIGURE_DEPENDS ${TILES_ASSET_SRC}/ads/*.svg)
foreach(svg IN LISTS TILES_AD_SOURCES)
  get_filename_component(name ${svg} NAME_WE)
  add_custom_command(OUTPUT ${TILES_ADS_OUT}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TILES_ADS_OUT}
    COMMAND ${TILES_RSVG} -o ${TILES_ADS_OUT}/${name}.png ${svg}
    DEPENDS ${svg} VERBATIM)
  list(APPEND TILES_ASSET_OUTPUTS ${TILES_ADS_OUT}/${name}.png)
endforeach()

# Piano samples for MIDI-only songs, one file per pitch.
add_custom_command(OUTPUT ${TILES_ASSET_WORK}/piano.stamp
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_piano.py --out ${TILES_ASSET_OUT}/Piano
          --stamp ${TILES_ASSET_WORK}/piano.stamp --fluidsynth ${TILES_FLUIDSYNTH}
          --oggenc ${TILES_OGGENC} --soundfont ${TILES_SOUNDFONT}
  DEPENDS ${TILES_SCRIPTS}/build_piano.py
  COMMENT "Piano samples" VERBATIM)
list(APPEND TILES_ASSET_OUTPUTS ${TILES_ASSET_WORK}/piano.stamp)

# Sounds: the miss effect, the buttons' click and the default background music.
add_custom_command(OUTPUT ${TILES_ASSET_OUT}/sounds/miss.wav
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_miss_sound.py ${TILES_ASSET_OUT}/sounds/miss.wav
  DEPENDS ${TILES_SCRIPTS}/build_miss_sound.py VERBATIM)
add_custom_command(OUTPUT ${TILES_ASSET_OUT}/sounds/click.wav
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_click_sound.py ${TILES_ASSET_OUT}/sounds/click.wav
  DEPENDS ${TILES_SCRIPTS}/build_click_sound.py VERBATIM)
add_custom_command(OUTPUT ${TILES_ASSET_OUT}/sounds/menu_theme.mp3
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/build_song.py ${TILES_ASSET_SRC}/sounds/menu_theme.abc
          --mp3 ${TILES_ASSET_OUT}/sounds/menu_theme.mp3 --loop ${TILES_SONG_TOOLS}
  DEPENDS ${TILES_ASSET_SRC}/sounds/menu_theme.abc ${TILES_SCRIPTS}/build_song.py
  COMMENT "Menu music" VERBATIM)
list(APPEND TILES_ASSET_OUTPUTS ${TILES_ASSET_OUT}/sounds/miss.wav ${TILES_ASSET_OUT}/sounds/click.wav
  ${TILES_ASSET_OUT}/sounds/menu_theme.mp3)

add_custom_target(tiles_assets ALL DEPENDS ${TILES_ASSET_OUTPUTS})

# Stills of the play screen in both themes, composed from the built art (not part of `all`).
add_custom_target(tiles_art_preview
  COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/preview_play_screen.py ${TILES_ASSET_OUT}
          ${CMAKE_BINARY_DIR}/preview
  DEPENDS ${TILES_SCRIPTS}/preview_play_screen.py VERBATIM)
add_dependencies(tiles_art_preview tiles_assets)

if(TILES_TESTS)
  enable_testing()
  add_test(NAME assets.song_charts
    COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/check_chart.py
            ${TILES_CONFIGS}/songdata_global.txt ${TILES_ASSET_OUT}/content/data/Songs
            --tiles $<TARGET_FILE:tiles>)
  add_test(NAME assets.tables COMMAND ${Python3_EXECUTABLE} ${TILES_SCRIPTS}/check_tables.py ${TILES_ASSET_OUT})
endif()
