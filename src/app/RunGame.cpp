/*
 * Runs the test scene, either headless for a fixed number of frames or in an SDL window paced to
 * the engine's target rate, and can save a frame as a PNG. AddRunGameOptions binds the command
 * line to the one shared RunOptions, so it has to come before parsing and RunGame after it. The
 * result is an exit code: 0, or 3 when the window cannot open or the picture cannot be saved.
 */
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/AppOptions.h"
#include "app/FramePacer.h"
#include "app/TestScene.h"
#include "platform/core/Engine.h"
#include "platform/render/AttachWindow.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/render/desktop/SdlWindow.h"

namespace {
struct RunOptions {
    int frames = 0;  // 0: until the window closes (headless: one frame)
    std::string screenshot;
    int width = 540, height = 960;
    bool software = false;
};
// A function-local static, so the addresses handed to the option parser stay valid until the
// program ends.
RunOptions& Options() {
    static RunOptions o;
    return o;
}

int RunHeadless(const RunOptions& o) {
    platform::Engine engine;
    platform::HeadlessWindow window(o.width, o.height);
    platform::AttachWindow(engine, &window);
    BuildTestScene();
    engine.RunFrames(o.frames > 0 ? o.frames : 1);
    if (!o.screenshot.empty()) {
        if (auto st = window.SaveFramePng(o.screenshot); !st) {
            std::fprintf(stderr, "tiles: %s\n", st.error().c_str());
            return 3;
        }
    }
    platform::AttachWindow(engine, nullptr);
    return 0;
}

int RunWindow(const RunOptions& o) {
    platform::SdlWindow::Options wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.software = o.software;
    auto window = platform::SdlWindow::Open(wo);
    if (!window) {
        std::fprintf(stderr, "tiles: cannot open a window: %s (try --headless)\n", window.error().c_str());
        return 3;
    }
    platform::Engine engine(std::make_unique<platform::RealClock>());
    platform::AttachWindow(engine, window->get());
    BuildTestScene();
    FramePacer pacer;
    for (int frame = 0; !engine.quitRequested(); ++frame) {
        // Frames count from 0: with --frames 3 the last is frame 2. With 0 this is never true and
        // only a quit request ends the loop.
        const bool last = o.frames > 0 && frame == o.frames - 1;
        // The capture has to be requested before the frame is drawn; SaveFramePng below then has
        // that frame to write.
        if (last && !o.screenshot.empty()) (*window)->device().captureNextFrame = true;
        engine.Frame();
        if (last) break;
        pacer.Wait(engine.targetFrameRate);
    }
    // The code is kept rather than returned at once, so a failed save still detaches the window.
    int rc = 0;
    if (!o.screenshot.empty()) {
        if (auto st = (*window)->SaveFramePng(o.screenshot); !st) {
            std::fprintf(stderr, "tiles: %s\n", st.error().c_str());
            rc = 3;
        }
    }
    platform::AttachWindow(engine, nullptr);
    return rc;
}
}  // namespace

void AddRunGameOptions(CLI::App& app) {
    RunOptions& o = Options();
    // The range starts at 1, so 0 can only be the default and is free to mean "not given".
    app.add_option("--frames", o.frames, "Stop after this many frames (headless default: 1)")
        ->check(CLI::Range(1, 100000000));
    app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file");
    app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(16, 8192));
    app.add_flag("--software-renderer", o.software, "Draw with SDL's software renderer");
}

int RunGame() {
    platform::InstallDesktopGraphics();
    if (GetAppOptions().headless) return RunHeadless(Options());
    return RunWindow(Options());
}
