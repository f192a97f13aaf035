# Libraries of the desktop back ends, linked into tiles_desktop. One block per back end.

# Window, drawing, text and images: SDL2 with SDL2_ttf and SDL2_image.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
target_link_libraries(tiles_desktop PUBLIC SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)
