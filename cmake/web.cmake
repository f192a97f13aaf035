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
# other by symmetric transfer.
set(TILES_WEB_FLAGS -fexceptions -mtail-call)
add_compile_options(${TILES_WEB_FLAGS} -Wno-deprecated-experimental-coroutine)

add_library(tiles_web_lib STATIC ${TILES_PORTABLE_SOURCES} ${TILES_WEB_SOURCES}
  ${CMAKE_SOURCE_DIR}/src/app/BuiltinSong.cpp)
target_include_directories(tiles_web_lib PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/include)
target_compile_definitions(tiles_web_lib PUBLIC TILES_VERSION="${PROJECT_VERSION}" TILES_SOURCE_DIR="")

add_executable(tiles_web ${CMAKE_SOURCE_DIR}/src/app/web/WebMain.cpp)
target_link_libraries(tiles_web PRIVATE tiles_web_lib)
set_target_properties(tiles_web PROPERTIES OUTPUT_NAME tiles SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${TILES_SITE})

# What the first screen needs ships inside tiles.data; the rest comes from the content server.
set(TILES_WEB_STAGE ${CMAKE_BINARY_DIR}/stage)
add_custom_command(OUTPUT ${TILES_WEB_STAGE}/.staged
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/web_stage.py ${TILES_WEB_ASSETS} ${TILES_WEB_STAGE} ${TILES_SITE}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web_stage.py ${TILES_WEB_ASSETS}/embed.json
  COMMENT "Web: staging the shipped content" VERBATIM)
add_custom_target(tiles_web_stage DEPENDS ${TILES_WEB_STAGE}/.staged)
add_dependencies(tiles_web tiles_web_stage)

target_link_options(tiles_web PRIVATE ${TILES_WEB_FLAGS}
  -sMINIFY_HTML=0 -sFETCH=1 -lidbfs.js -lopenal -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,ccall,cwrap
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${TILES_WEB_STAGE}/assets@/assets"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/wqy/wqy-microhei.ttc@/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
set_property(TARGET tiles_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html
  ${TILES_WEB_STAGE}/.staged)
