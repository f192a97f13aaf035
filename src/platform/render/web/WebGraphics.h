#pragma once
// Installs the browser build's font engine (stb_truetype) and image codec (stb_image) as the
// current ones. Safe to call more than once; they live until the page closes.
namespace platform {

void InstallWebGraphics();

}  // namespace platform
