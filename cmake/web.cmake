# The browser build: the portable code, the web back ends (folders named `web/`) and the page, with
# emscripten. Output in ${CMAKE_BINARY_DIR}/site: tiles.html, .js, .wasm, .data (the shipped content
# the first screen needs) and content/ (what the content server publishes).
set(TILES_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/release/assets" CACHE PATH
    "The desktop build's assets folder (bash scripts/web.sh builds it first)")
set(TILES_SITE ${CMAKE_BINARY_DIR}/site)

# nlohmann/json and stb are header-only: use the system copies without the host's CMake packages.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/include/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/stb ${CMAKE_BINARY_DIR}/include/stb SYMBOLIC)

# -fexceptions: without it a throw ends the page. -mtail-call: coroutine tasks hand over to each
# other by symmetric transfer (a must-tail call). -fno-optimize-sibling-calls: no other call becomes
# a tail call, because this compiler's wasm tail calls free the caller's stack frame while the
# callee still reads it (a string passed by value, as InputField::SetText takes one, came out empty).
set(TILES_WEB_FLAGS -fexceptions -mtail-call)
add_compile_options(${TILES_WEB_FLAGS} -fno-optimize-sibling-calls -Wno-deprecated-experimental-coroutine)

# SoundTouch from Debian's source package (scripts/web.sh unpacks it), the same release the desktop
# links: the key-holding pitch stage.
set(TILES_SOUNDTOUCH_SRC "${CMAKE_SOURCE_DIR}/build/third_party/soundtouch" CACHE PATH
    "SoundTouch's source (bash scripts/web/debian-source.sh soundtouch DIR)")
if(NOT EXISTS ${TILES_SOUNDTOUCH_SRC}/source/SoundTouch/SoundTouch.cpp)
  message(FATAL_ERROR "No SoundTouch source in ${TILES_SOUNDTOUCH_SRC}: build with bash scripts/web.sh")
endif()
set(TILES_SOUNDTOUCH_FILES AAFilter FIFOSampleBuffer FIRFilter InterpolateCubic InterpolateLinear
  InterpolateShannon RateTransposer SoundTouch TDStretch cpu_detect_x86)
list(TRANSFORM TILES_SOUNDTOUCH_FILES PREPEND ${TILES_SOUNDTOUCH_SRC}/source/SoundTouch/)
list(TRANSFORM TILES_SOUNDTOUCH_FILES APPEND .cpp)
add_library(tiles_soundtouch STATIC ${TILES_SOUNDTOUCH_FILES})
target_include_directories(tiles_soundtouch SYSTEM PUBLIC ${TILES_SOUNDTOUCH_SRC}/include)
target_compile_definitions(tiles_soundtouch PUBLIC SOUNDTOUCH_FLOAT_SAMPLES=1
  SOUNDTOUCH_DISABLE_X86_OPTIMIZATIONS=1)
target_compile_options(tiles_soundtouch PRIVATE -O3 -w)

# The desktop's SoundTouch stage and Vorbis decoder are portable C++ over portable libraries.
add_library(tiles_web_lib STATIC ${TILES_PORTABLE_SOURCES} ${TILES_WEB_SOURCES}
  ${CMAKE_SOURCE_DIR}/src/app/BuiltinSong.cpp
  ${CMAKE_SOURCE_DIR}/src/app/GameScenes.cpp
  ${CMAKE_SOURCE_DIR}/src/app/InitGameManager.cpp
  ${CMAKE_SOURCE_DIR}/src/app/PageSettings.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/audio/desktop/SoundTouchPitchShifter.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/audio/desktop/VorbisDecoder.cpp)
target_include_directories(tiles_web_lib PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/include)
target_include_directories(tiles_web_lib PRIVATE ${CMAKE_BINARY_DIR}/include/stb)
target_link_libraries(tiles_web_lib PUBLIC tiles_soundtouch)
target_compile_definitions(tiles_web_lib PUBLIC TILES_VERSION="${PROJECT_VERSION}" TILES_SOURCE_DIR="")
# Unity builds as on the desktop, of the portable code only: the back ends and the few files from
# src/app hold library implementations (stb) and helpers that were never meant to share a file, and
# the files that carry deployment settings compile on their own on the desktop (CMake keeps a file
# with definitions of its own out of unity files), so their helpers' names may repeat.
if(TILES_UNITY)
  set(TILES_WEB_OWN_FILES content/XLoader.cpp content/TestButton.cpp content/RemoteConfig.cpp
    content/LocationService.cpp platform/services/CloudFunctions.cpp platform/social/GraphClient.cpp
    online/APIClient.cpp online/ads/HouseAdNetwork.cpp ui/dialogs/DialogLinks.cpp)
  list(TRANSFORM TILES_WEB_OWN_FILES PREPEND ${CMAKE_SOURCE_DIR}/src/)
  set_target_properties(tiles_web_lib PROPERTIES UNITY_BUILD ON)
  set_source_files_properties(${TILES_WEB_SOURCES} ${TILES_WEB_OWN_FILES}
    ${CMAKE_SOURCE_DIR}/src/app/BuiltinSong.cpp
    ${CMAKE_SOURCE_DIR}/src/app/GameScenes.cpp
    ${CMAKE_SOURCE_DIR}/src/app/InitGameManager.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/audio/desktop/SoundTouchPitchShifter.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/audio/desktop/VorbisDecoder.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()

file(GLOB TILES_WEB_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/*.cpp)
add_executable(tiles_web ${TILES_WEB_HOST_SOURCES})
target_link_libraries(tiles_web PRIVATE tiles_web_lib)
set_target_properties(tiles_web PROPERTIES OUTPUT_NAME tiles SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${TILES_SITE})

# What the first screen needs ships inside tiles.data; the rest comes from the content server.
set(TILES_WEB_STAGE ${CMAKE_BINARY_DIR}/stage)
# Debian's own Python first: python3-pil (scripts/deps.sh) is installed for it, not for another one
# earlier on the PATH.
find_program(TILES_STAGE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TILES_STAGE_PYTHON)
  find_program(TILES_STAGE_PYTHON python3 REQUIRED)
endif()
# Every file the asset pipeline made: a changed table or picture stages again.
file(GLOB_RECURSE TILES_WEB_ASSET_FILES CONFIGURE_DEPENDS ${TILES_WEB_ASSETS}/*)
add_custom_command(OUTPUT ${TILES_WEB_STAGE}/.staged
  COMMAND ${TILES_STAGE_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web_stage.py ${TILES_WEB_ASSETS} ${TILES_WEB_STAGE} ${TILES_SITE}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web_stage.py ${TILES_WEB_ASSET_FILES}
  COMMENT "Web: staging the shipped content" VERBATIM)
add_custom_target(tiles_web_stage DEPENDS ${TILES_WEB_STAGE}/.staged)
add_dependencies(tiles_web tiles_web_stage)

target_link_options(tiles_web PRIVATE ${TILES_WEB_FLAGS}
  -sMINIFY_HTML=0 -sFETCH=1 -lidbfs.js -lopenal -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,ccall,cwrap,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${TILES_WEB_STAGE}/assets@/assets"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
# The bold and CJK faces are not preloaded: web_stage.py puts them in site/fonts, fetched after the
# first frame (src/app/web/WebFonts.h).
set_property(TARGET tiles_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html
  ${TILES_WEB_STAGE}/.staged)
