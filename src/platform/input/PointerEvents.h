#pragma once
// Pointer and keyboard handler interfaces. A component implements the ones it needs; the input system
// delivers each event to the first node, from the hit element up through its parents, that has a
// component handling it.
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Window.h"

namespace platform {

class Node;

struct PointerEventData {
    int pointerId = 0;
    bool touch = true;
    Vec2 position;                 // window pixels, origin top-left
    Vec2 pressPosition;            // where the pointer went down
    Vec2 delta;                    // window pixels moved since the pointer's last event
    Vec2 scrollDelta;              // wheel notches: x right, y away from the player (up)
    Vec3 worldPosition;            // `position` through the main camera (z = 0)
    Node* hit = nullptr;           // the element or sprite under the pointer (null: nothing)
    Node* pointerPress = nullptr;  // the node that took the press
    bool fromBackground = false;   // nothing else was under the pointer
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};

// Sent to the node that took the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};

// Released over the same node that took the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};

// The pointer left the node: it moved off, the node moved away under it, or a finger lifted.
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};

// Dragging: a pointer that moves more than the drag threshold after going down is a drag, sent to the
// first node from the press up that handles it. The press's own handlers then get their up, and no
// click follows, so a row's button never fires at the end of a scroll.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // At press, before any movement: the place to stop a running fling.
    virtual void OnInitializePotentialDrag(PointerEventData& e) { (void)e; }
    virtual void OnBeginDrag(PointerEventData& e) = 0;
    virtual void OnDrag(PointerEventData& e) = 0;
    // The pointer lifted or was cancelled.
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// The mouse wheel, sent to the first node from the element under the mouse up that handles it.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

// Keyboard input for the selected component (a text field being edited).
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(std::string_view utf8) = 0;
    virtual void OnKeyDown(Key key) = 0;
    virtual void OnDeselect() = 0;
};

}  // namespace platform
