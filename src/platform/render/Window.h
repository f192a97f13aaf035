#pragma once
// A window (or a headless stand-in): its drawing device and the events it delivers. Positions are
// pixels with the origin at the top-left corner. Mouse and touch both arrive as pointers.
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

enum class WindowEventType {
    PointerDown,
    PointerUp,
    PointerMove,
    PointerCancel,
    KeyDown,
    KeyUp,
    TextInput,       // typed text, UTF-8
    TextInputEnded,  // the player put the on-screen keyboard away: editing ends
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Resized,
    Quit,
    Wheel,  // at x, y (the mouse), by wheelX, wheelY notches
};

// Letters are contiguous from A to Z, so a letter's key is KeyForLetter's arithmetic.
enum class Key {
    Unknown,
    Backspace,
    Delete,
    Enter,
    Escape,
    Tab,
    Left,
    Right,
    Home,
    End,
    Back,
    Space,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};

// The key of a letter (either case); Unknown for anything else.
constexpr Key KeyForLetter(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return Key::Unknown;
    return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
}

struct WindowEvent {
    WindowEventType type = WindowEventType::PointerMove;
    int pointerId = 0;  // the mouse is -1; fingers count from 0
    float x = 0, y = 0;
    bool touch = true;  // a touch pointer leaves everything when lifted, a mouse keeps hovering
    Key key = Key::Unknown;
    bool repeat = false;  // KeyDown: the key's auto-repeat, not a new press
    std::string text;
    int width = 0, height = 0;     // Resized
    float wheelX = 0, wheelY = 0;  // Wheel: notches, y > 0 away from the player (scroll up)
    double timestamp = 0;          // steady-clock seconds when it happened; 0: unknown (now)
};

class Window {
public:
    virtual ~Window() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual RenderDevice& device() = 0;
    // Appends the events that arrived since the last call.
    virtual void PollEvents(std::vector<WindowEvent>& out) = 0;
    // On-screen keyboard / IME text input while a text field is being edited.
    virtual void SetTextInput(bool on) { (void)on; }
};

}  // namespace platform
