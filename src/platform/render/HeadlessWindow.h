#pragma once
// A window without a screen: frames are drawn by the software rasteriser into memory, and a test or
// script plays the player's part with pointer and keyboard calls, delivered on the next frame.
#include <string>
#include <vector>

#include "platform/core/Expected.h"
#include "platform/render/SoftwareRenderDevice.h"
#include "platform/render/Window.h"

namespace platform {

class HeadlessWindow : public Window {
public:
    HeadlessWindow(int width = 540, int height = 960);

    int width() const override { return device_.width(); }
    int height() const override { return device_.height(); }
    SoftwareRenderDevice& device() override { return device_; }
    const SoftwareRenderDevice& device() const { return device_; }
    void PollEvents(std::vector<WindowEvent>& out) override;
    void SetTextInput(bool on) override { textInput_ = on; }
    bool textInputOn() const { return textInput_; }

    // Scripted player. Coordinates are window pixels, origin top-left.
    void Press(float x, float y, int pointerId = 0);
    void Move(float x, float y, int pointerId = 0);
    void Release(float x, float y, int pointerId = 0);
    void Release(int pointerId = 0);  // where it was last
    void Cancel(int pointerId = 0);
    // Press and release at once: both reach the game on the same frame.
    void Tap(float x, float y, int pointerId = 0);
    // The mouse wheel turned by `notches` (positive: away from the player) with the mouse at x, y.
    void Wheel(float x, float y, float notches);
    void TypeText(std::string utf8);
    // The player puts the on-screen keyboard away without Enter.
    void CloseKeyboard();
    // A press and its release on the same frame.
    void PressKey(Key key);
    // A key held down until KeyUp.
    void KeyDown(Key key);
    void KeyUp(Key key);
    void Resize(int width, int height);
    void SetFocus(bool focused);
    void SetMinimized(bool minimized);
    void RequestQuit();
    // The steady-clock time stamp the next scripted pointer events carry (0: none).
    double eventStamp = 0;

private:
    void Push(WindowEventType type, int id, float x, float y);

    SoftwareRenderDevice device_;
    std::vector<WindowEvent> queue_;
    struct Last {
        int id;
        float x, y;
    };
    std::vector<Last> last_;
    bool textInput_ = false;
};

}  // namespace platform
