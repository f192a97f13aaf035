#pragma once
// The desktop frame loop every windowed command runs: an SDL window attached to an engine on the
// real clock, frames paced to the engine's target rate until the window closes, a frame limit is
// reached or the command says stop; the last frame optionally saved as a PNG.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Expected.h"
#include "platform/render/desktop/SdlWindow.h"

class DesktopHost {
public:
    // Opens the window (installing the desktop graphics first) and attaches it.
    static platform::Expected<std::unique_ptr<DesktopHost>> Open(const platform::SdlWindow::Options& options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    platform::Engine& engine() { return engine_; }
    platform::SdlWindow& window() { return *window_; }

    struct RunOptions {
        int frames = 0;          // 0: no limit
        std::string screenshot;  // the last frame as a PNG; empty: none
        // Called after each frame; false stops the loop.
        std::function<bool()> afterFrame;
    };
    // Fails only when the screenshot cannot be written.
    platform::Status Run(const RunOptions& options);

private:
    explicit DesktopHost(std::unique_ptr<platform::SdlWindow> window);

    std::unique_ptr<platform::SdlWindow> window_;
    platform::Engine engine_;
};
