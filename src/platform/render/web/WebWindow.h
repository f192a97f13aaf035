#pragma once
// The page's canvas as the game's window: WebGL drawing, and the browser's touch, mouse, key,
// resize and visibility events from html5.h. Positions are drawing-buffer pixels: CSS pixels times
// the device pixel ratio, capped at 2 (a ratio of 3 halves the frame rate for no visible gain).
// Text input goes through a hidden HTML input: focusing it opens the phone's keyboard, and what the
// keyboard does to it (letters, IME words, autocorrections, deletions) comes back as typed text and
// Backspace keys.
#include <memory>
#include <vector>

#include "platform/core/Expected.h"
#include "platform/render/Window.h"
#include "platform/render/web/WebGlRenderDevice.h"

namespace platform {

class WebWindow : public Window {
public:
    // The canvas is the page's element matching `selector` ("#canvas").
    static Expected<std::unique_ptr<WebWindow>> Open(const char* selector = "#canvas");
    ~WebWindow() override;

    int width() const override { return device_->width(); }
    int height() const override { return device_->height(); }
    WebGlRenderDevice& device() override { return *device_; }
    void PollEvents(std::vector<WindowEvent>& out) override;
    void SetTextInput(bool on) override;
    bool textInput() const { return textInput_; }

    float pixelRatio() const { return ratio_; }
    // CSS pixels of the page to drawing-buffer pixels.
    float ToDevice(float css) const { return css * ratio_; }

    void Push(WindowEvent e) { queue_.push_back(std::move(e)); }
    void FitToPage();

private:
    WebWindow() = default;

    std::unique_ptr<WebGlRenderDevice> device_;
    std::vector<WindowEvent> queue_;
    float ratio_ = 1;
    int context_ = 0;
    bool textInput_ = false;
};

}  // namespace platform
