#pragma once
// The size of the game's window (or headless frame) in pixels, set by the host when the window is
// made or resized. Frame rate target: Engine::targetFrameRate.
namespace platform {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
};

}  // namespace platform
