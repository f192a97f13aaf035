/*
 * Stands in for a real window by turning scripted calls into WindowEvents. Each call appends to
 * queue_, and PollEvents hands the whole queue over in call order. Pointer calls go through Push,
 * which also remembers where each pointer id was last, so that Release(id) and Cancel can work
 * without coordinates.
 */
#include "platform/render/HeadlessWindow.h"

#include "platform/render/ImageCodec.h"

namespace platform {

HeadlessWindow::HeadlessWindow(int width, int height) : device_(width, height) {}

// Appends to `out` without clearing it, then empties the queue so that no event is delivered
// twice.
void HeadlessWindow::PollEvents(std::vector<WindowEvent>& out) {
    for (auto& e : queue_) out.push_back(std::move(e));
    queue_.clear();
}

void HeadlessWindow::Push(WindowEventType type, int id, float x, float y) {
    WindowEvent e;
    e.type = type;
    e.pointerId = id;
    e.x = x;
    e.y = y;
    // Ids from 0 up count as touches, and negative ids as the mouse, matching the -1 that Wheel
    // uses.
    e.touch = id >= 0;
    e.timestamp = eventStamp;
    queue_.push_back(std::move(e));
    // last_ keeps one entry per id: a known pointer is updated in place, a new one is added.
    for (auto& l : last_)
        if (l.id == id) {
            l.x = x;
            l.y = y;
            return;
        }
    last_.push_back({id, x, y});
}

void HeadlessWindow::Press(float x, float y, int id) { Push(WindowEventType::PointerDown, id, x, y); }
void HeadlessWindow::Move(float x, float y, int id) { Push(WindowEventType::PointerMove, id, x, y); }
void HeadlessWindow::Release(float x, float y, int id) { Push(WindowEventType::PointerUp, id, x, y); }

// A pointer that was never seen is released at (0, 0).
void HeadlessWindow::Release(int id) {
    for (auto& l : last_)
        if (l.id == id) return Release(l.x, l.y, id);
    Release(0, 0, id);
}

// Unlike Release, this queues nothing for a pointer that was never seen.
void HeadlessWindow::Cancel(int id) {
    for (auto& l : last_)
        if (l.id == id) return Push(WindowEventType::PointerCancel, id, l.x, l.y);
}

// Bypasses Push, so the wheel neither changes a remembered position nor carries eventStamp.
void HeadlessWindow::Wheel(float x, float y, float notches) {
    WindowEvent e;
    e.type = WindowEventType::Wheel;
    e.pointerId = -1;
    e.touch = false;
    e.x = x;
    e.y = y;
    e.wheelY = notches;
    queue_.push_back(std::move(e));
}

void HeadlessWindow::Tap(float x, float y, int id) {
    Press(x, y, id);
    Release(x, y, id);
}

void HeadlessWindow::TypeText(std::string utf8) {
    WindowEvent e;
    e.type = WindowEventType::TextInput;
    e.text = std::move(utf8);
    queue_.push_back(std::move(e));
}

void HeadlessWindow::CloseKeyboard() {
    WindowEvent e;
    e.type = WindowEventType::TextInputEnded;
    queue_.push_back(std::move(e));
}

void HeadlessWindow::PressKey(Key key) {
    KeyDown(key);
    KeyUp(key);
}

void HeadlessWindow::KeyDown(Key key) {
    WindowEvent e;
    e.type = WindowEventType::KeyDown;
    e.key = key;
    queue_.push_back(std::move(e));
}

void HeadlessWindow::KeyUp(Key key) {
    WindowEvent e;
    e.type = WindowEventType::KeyUp;
    e.key = key;
    queue_.push_back(std::move(e));
}

void HeadlessWindow::Resize(int width, int height) {
    // The device is resized first because the event reports the size the device then has, not the
    // arguments.
    device_.Resize(width, height);
    WindowEvent e;
    e.type = WindowEventType::Resized;
    e.width = device_.width();
    e.height = device_.height();
    queue_.push_back(std::move(e));
}

void HeadlessWindow::SetFocus(bool focused) {
    WindowEvent e;
    e.type = focused ? WindowEventType::FocusGained : WindowEventType::FocusLost;
    queue_.push_back(std::move(e));
}

void HeadlessWindow::SetMinimized(bool minimized) {
    WindowEvent e;
    e.type = minimized ? WindowEventType::Minimized : WindowEventType::Restored;
    queue_.push_back(std::move(e));
}

void HeadlessWindow::RequestQuit() {
    WindowEvent e;
    e.type = WindowEventType::Quit;
    queue_.push_back(std::move(e));
}

}  // namespace platform
