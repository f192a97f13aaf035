/*
 * Opens a window, ties it to an engine for as long as the host lives, and steps that engine frame
 * by frame until something asks it to stop.
 */
#include "app/DesktopHost.h"

#include "app/FramePacer.h"
#include "platform/input/AttachWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/desktop/DesktopGraphics.h"

platform::Expected<std::unique_ptr<DesktopHost>> DesktopHost::Open(
    const platform::SdlWindow::Options& options) {
    platform::InstallDesktopGraphics();
    auto window = platform::SdlWindow::Open(options);
    if (!window) return platform::MakeError(window.error());
    return std::unique_ptr<DesktopHost>(new DesktopHost(std::move(*window)));
}

DesktopHost::DesktopHost(std::unique_ptr<platform::SdlWindow> window)
    : window_(std::move(window)), engine_(std::make_unique<platform::RealClock>()) {
    platform::AttachWindow(engine_, window_.get());
}

// Members are destroyed in reverse order, the engine first; detaching here means it is not torn
// down while still attached to the window.
DesktopHost::~DesktopHost() { platform::AttachWindow(engine_, nullptr); }

platform::Status DesktopHost::Run(const RunOptions& options) {
    const bool shoot = !options.screenshot.empty();
    bool kept = false;
    FramePacer pacer;
    for (int frame = 0; !engine_.quitRequested(); ++frame) {
        // With frames at 3 the last is frame 2; with 0 no frame counts as last.
        const bool last = options.frames > 0 && frame == options.frames - 1;
        // Keeping has to be requested before the frame is drawn.
        if (last && shoot) window_->device().KeepNextFrame();
        engine_.Frame();
        kept = last && shoot;
        if (last) break;
        if (options.afterFrame && !options.afterFrame()) break;
        pacer.Wait(engine_.targetFrameRate);
    }
    if (!shoot) return platform::Status::Ok();
    // Stopped by the window or the command: draw the scene once more to keep its picture.
    if (!kept) {
        window_->device().KeepNextFrame();
        engine_.Frame();
    }
    return platform::SaveFramePng(window_->device(), options.screenshot);
}
