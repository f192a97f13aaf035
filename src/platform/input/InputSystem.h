#pragma once
// Turns window events into pointer events on the scene (the engine's EarlyUpdate step). A pointer
// goes to the topmost UI element that takes hits, else the topmost sprite under it whose node (or a
// parent) handles pointers, by sorting order, else the background catcher. Held pointers are tested
// again every frame, so a tile that scrolls away under a finger gets its exit.
//
// Also forwards focus and minimise to OnApplicationPause, close to Engine::Quit, and keyboard input
// to the selected component. Escape and the system back key, when no text field has the keyboard,
// raise OnBackKey instead (the screen manager's back action).
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/UiWalker.h"
#include "platform/render/Window.h"

namespace platform {

class Component;
class Canvas;
class SpriteRenderer;

class InputSystem : public EngineSystem, private UiWalker {
public:
    enum class HitKind { None, Ui, Sprite, Background };
    struct Hit {
        HitKind kind = HitKind::None;
        Node* node = nullptr;
    };

    // The current engine's input system.
    static InputSystem& Get();

    static inline Event<> OnBackKey;
    // While an event is being handled: its steady-clock time stamp (0 when it has none). Game code
    // that judges timing reads it, so a tap counts when it happened rather than when it was handled.
    static inline double eventStamp = 0;

    void SetWindow(Window* window) { window_ = window; }
    Window* window() const { return window_; }

    void EarlyUpdate() override;
    // Handles one event now (EarlyUpdate calls this for each polled event).
    void Process(const WindowEvent& e);

    // What a pointer at this window position would hit.
    Hit Raycast(Vec2 screen);

    // Keys pressed (true) and released (false) while no text field is being edited; auto-repeats are
    // not raised again, and the back keys raise OnBackKey instead.
    static inline Event<Key, bool> OnKey;

    // Keyboard focus: the component gets text and keys until another is selected or the player
    // presses somewhere else. It must implement ITextInputHandler.
    void Select(Component* c);
    Component* selected() const { return selected_; }

    // Window pixels a held pointer moves before it becomes a drag.
    float dragThreshold = 10;

    bool IsPointerDown(int pointerId) const;
    size_t pointersDown() const;
    // Presses that began with no other pointer down (a first touch), counted since the system was
    // made: a component that compares it with the count it saw last knows a first touch began.
    uint64_t firstTouchPresses() const { return firstTouchPresses_; }

    void OnNodeDestroyed(Node* node) override;
    void OnComponentDestroyed(Component* component) override;

private:
    struct Pointer {
        int id = 0;
        bool touch = true;
        bool down = false;
        Vec2 position, pressPosition;
        Hit hit;                      // latest raycast while its event is handled
        Node* pressHit = nullptr;     // hit node at press
        Node* downHandler = nullptr;  // node whose handler took the press
        Node* clickHandler = nullptr;
        Node* dragHandler = nullptr;  // node that handles a drag from this press
        bool dragging = false;
        Vec2 lastPosition;  // at the previous event, for deltas
        bool fromBackground = false;
        std::vector<Node*> entered;  // hit node and its parents, deepest first
    };

    Pointer& PointerFor(int id, bool touch);
    void UpdateHover(Pointer& p, const Hit& hit);
    PointerEventData MakeData(const Pointer& p, const Hit& hit) const;
    void MovePointer(Pointer& p, Vec2 to);
    void EndDrag(Pointer& p, const Hit& hit);
    // Calls f on each live I of n, stopping if a handler destroys n.
    template <class I, class F>
    void Send(Node* n, F&& f);
    void Visit(const UiElement& element) override;

    Window* window_ = nullptr;
    std::vector<WindowEvent> events_;
    std::vector<Pointer> pointers_;
    std::vector<Node*> chain_;
    std::vector<Node*> spareEntered_;
    std::vector<Node*> sending_;  // nodes whose handlers are running, nulled when destroyed
    std::vector<SpriteRenderer*> sprites_;
    std::vector<Canvas*> canvases_;
    Component* selected_ = nullptr;
    uint64_t firstTouchPresses_ = 0;
    // Ui raycast state while walking a canvas.
    Vec2 probe_;
    Node* uiHit_ = nullptr;
};

}  // namespace platform
