#pragma once
// Installs the desktop font engine (SDL2_ttf) and image codec (SDL2_image) as the current ones. Safe
// to call more than once; they live until the process ends. Needs no window.
namespace platform {

void InstallDesktopGraphics();

}  // namespace platform
