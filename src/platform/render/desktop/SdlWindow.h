#pragma once
// A desktop window through SDL2: an accelerated renderer, or SDL's software renderer when no GPU
// driver works. Mouse and touch arrive as pointers; focus loss and minimising pause the app.
#include <memory>
#include <string>

#include "platform/core/Expected.h"
#include "platform/render/Window.h"
#include "platform/render/desktop/SdlRenderDevice.h"

struct SDL_Window;

namespace platform {

class SdlWindow : public Window {
public:
    struct Options {
        std::string title = "tiles";
        int width = 540, height = 960;
        bool resizable = true;
        bool software = false;  // skip the GPU renderer
        bool hidden = false;
    };
    static Expected<std::unique_ptr<SdlWindow>> Open(const Options& options);
    ~SdlWindow() override;

    int width() const override;
    int height() const override;
    SdlRenderDevice& device() override { return *device_; }
    void PollEvents(std::vector<WindowEvent>& out) override;
    void SetTextInput(bool on) override;

    // Name of the SDL renderer in use ("opengl", "software", ...).
    std::string rendererName() const;

private:
    SdlWindow() = default;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
};

}  // namespace platform
