/*
 * Turns window events into handler calls on scene nodes. EarlyUpdate polls the events and passes
 * each to Process, which finds or makes the pointer's record, raycasts, and delivers through Send
 * to the nearest node that handles the event. A record carries a gesture from press to release:
 * the press picks the down, click and drag nodes, and later events work from those picks. Handlers
 * can destroy nodes while they run, so OnNodeDestroyed nulls the node pointers kept in pointers_,
 * chain_ and sending_, and the code rereads them after calling out.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/input/BackgroundCatcher.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Graphic.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {
namespace {

// Skips destroyed and disabled components by the same test as Send, so a disabled handler lets the
// event pass on to a parent.
template <class I>
bool NodeHandles(Node* n) {
    for (const auto& c : n->components())
        if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

// The first node from `from` up that handles I; UI events stop at their canvas.
template <class I>
Node* FindHandlerNode(Node* from) {
    for (Node* n = from; n; n = n->parent()) {
        // Tested before the canvas stop, so a handler on the canvas node itself still counts.
        if (NodeHandles<I>(n)) return n;
        if (n->GetComponent<Canvas>()) return nullptr;
    }
    return nullptr;
}

// Climbs to the root without stopping at a canvas. Scroll handlers are not in the list, so Raycast
// passes over a sprite with nothing else on its path.
bool HandlesPointers(Node* n) {
    for (; n; n = n->parent())
        if (NodeHandles<IPointerDownHandler>(n) || NodeHandles<IPointerUpHandler>(n) ||
            NodeHandles<IPointerClickHandler>(n) || NodeHandles<IPointerExitHandler>(n) ||
            NodeHandles<IPointerEnterHandler>(n) || NodeHandles<IDragHandler>(n))
            return true;
    return false;
}

}  // namespace

// Needs a current engine, unlike Raycast and Process, which test for one.
InputSystem& InputSystem::Get() { return Engine::Current()->GetSystem<InputSystem>(); }

template <class I, class F>
void InputSystem::Send(Node* n, F&& f) {
    if (!n) return;
    // Remembered by index, since a handler that causes another Send can make the vector grow and
    // move.
    const size_t slot = sending_.size();
    sending_.push_back(n);
    // The slot is read before n: once a handler has destroyed n, the slot is null and the loop
    // ends without touching the node. The component count is read anew each turn because handlers
    // may change it.
    for (size_t i = 0; sending_[slot] && i < n->components().size(); ++i) {
        Component* c = n->components()[i].get();
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) f(*h);
    }
    sending_.pop_back();
}

// Handlers may destroy nodes at once: forget them so nothing reads freed memory. Entries are
// nulled in place because the hover lists may be mid-iteration.
void InputSystem::OnNodeDestroyed(Node* node) {
    auto forget = [node](Node*& n) {
        if (n == node) n = nullptr;
    };
    for (Pointer& p : pointers_) {
        // Resets the kind along with the node, so a destroyed sprite does not leave a Sprite hit
        // with no node.
        if (p.hit.node == node) p.hit = {};
        forget(p.pressHit);
        forget(p.downHandler);
        forget(p.clickHandler);
        forget(p.dragHandler);
        for (Node*& n : p.entered) forget(n);
    }
    for (Node*& n : chain_) forget(n);
    for (Node*& n : sending_) forget(n);
}

// Drops the selection without OnDeselect, which Select would have called on the dying component.
void InputSystem::OnComponentDestroyed(Component* component) {
    if (component != selected_) return;
    selected_ = nullptr;
    if (window_) window_->SetTextInput(false);
}

void InputSystem::EarlyUpdate() {
    events_.clear();
    if (window_) window_->PollEvents(events_);
    for (const WindowEvent& e : events_) Process(e);
    // Things move under still pointers: test held and hovering pointers again.
    for (Pointer& p : pointers_)
        if (p.down || !p.touch) UpdateHover(p, Raycast(p.position));
}

// The reference points into pointers_, so adding or erasing a pointer may leave it dangling. The
// touch flag is taken only when the record is made.
InputSystem::Pointer& InputSystem::PointerFor(int id, bool touch) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({});
    // A new finger takes the hover list of the last lifted one, so taps allocate nothing.
    pointers_.back().entered.swap(spareEntered_);
    pointers_.back().entered.clear();
    pointers_.back().id = id;
    pointers_.back().touch = touch;
    return pointers_.back();
}

bool InputSystem::IsPointerDown(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return p.down;
    return false;
}

size_t InputSystem::pointersDown() const {
    return static_cast<size_t>(
        std::count_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; }));
}

// delta is measured from lastPosition, so a caller that wants the movement builds the data before
// updating that field. pointerPress falls back to the click node when no node took the press.
// Without a main camera worldPosition keeps its default.
PointerEventData InputSystem::MakeData(const Pointer& p, const Hit& hit) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.touch = p.touch;
    d.position = p.position;
    d.pressPosition = p.pressPosition;
    d.delta = p.position - p.lastPosition;
    d.hit = hit.node;
    d.pointerPress = p.downHandler ? p.downHandler : p.clickHandler;
    d.fromBackground = hit.kind == HitKind::Background;
    if (Camera* cam = Camera::main()) {
        d.worldPosition = cam->ScreenToWorldPoint({p.position.x, p.position.y, 0});
        d.worldPosition.z = 0;
    }
    return d;
}

// Compares the path from the hit node to the root with p.entered and tells only the nodes that
// differ. Moving from button A to its sibling B under panel P gives A an exit and B an enter,
// while P, on both paths, hears nothing.
void InputSystem::UpdateHover(Pointer& p, const Hit& hit) {
    chain_.clear();
    for (Node* n = hit.node; n; n = n->parent()) chain_.push_back(n);
    if (chain_ == p.entered) return;
    PointerEventData d = MakeData(p, hit);
    for (Node* n : p.entered)
        if (std::find(chain_.begin(), chain_.end(), n) == chain_.end())
            Send<IPointerExitHandler>(n, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    // Reverse order enters parents before children; the exits above run from the deepest node up.
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it)
        if (std::find(p.entered.begin(), p.entered.end(), *it) == p.entered.end())
            Send<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    p.entered.assign(chain_.begin(), chain_.end());
    // Nodes destroyed by the handlers above were nulled in chain_ and must not stay in the hover
    // list.
    std::erase(p.entered, nullptr);
}

// Updates hover, then may start a drag, then reports drag movement. lastPosition is brought up to
// date at the end because MakeData takes its delta from it.
void InputSystem::MovePointer(Pointer& p, Vec2 to) {
    p.position = to;
    const Hit hit = Raycast(p.position);
    UpdateHover(p, hit);
    if (p.down && p.dragHandler && !p.dragging) {
        const Vec2 moved = p.position - p.pressPosition;
        // Compares squares to spare a root. With the threshold at 10, a press at (100, 200) moved
        // to (106, 208) gives 36 + 64 = 100 and starts the drag.
        if (moved.x * moved.x + moved.y * moved.y >= dragThreshold * dragThreshold) {
            p.dragging = true;
            // The press turns into a drag: its own handlers are released and no click follows.
            Node* drag = p.dragHandler;
            if (p.pressHit) {
                Node* up = FindHandlerNode<IPointerUpHandler>(p.pressHit);
                // If the drag node is also the one due the up, it keeps the press and gets its up
                // at release, after OnEndDrag.
                if (up && up != drag) {
                    PointerEventData d = MakeData(p, hit);
                    Send<IPointerUpHandler>(up, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                }
            }
            p.clickHandler = nullptr;
            if (p.downHandler != drag) p.downHandler = nullptr;
            // Cleared so that the release does not send a second up to a node that has just had
            // one.
            if (p.pressHit && FindHandlerNode<IPointerUpHandler>(p.pressHit) != drag) p.pressHit = nullptr;
            PointerEventData d = MakeData(p, hit);
            d.pointerPress = drag;
            // The drag starts where the pointer went down, so no movement is lost to the threshold.
            d.delta = p.position - p.pressPosition;
            Send<IDragHandler>(p.dragHandler, [&](IDragHandler& h) { h.OnBeginDrag(d); });
            // Makes the OnDrag sent below carry the whole distance from the press as well, (6, 8)
            // in the example above.
            p.lastPosition = p.pressPosition;
        }
    }
    if (p.dragging && p.dragHandler) {
        PointerEventData d = MakeData(p, hit);
        d.pointerPress = p.dragHandler;
        Send<IDragHandler>(p.dragHandler, [&](IDragHandler& h) { h.OnDrag(d); });
    }
    p.lastPosition = p.position;
}

void InputSystem::EndDrag(Pointer& p, const Hit& hit) {
    p.dragging = false;
    // Held in a local because the field is cleared before the handler runs. It is null if the node
    // was destroyed during the drag, and Send then does nothing.
    Node* drag = p.dragHandler;
    p.dragHandler = nullptr;
    PointerEventData d = MakeData(p, hit);
    d.pointerPress = drag;
    Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnEndDrag(d); });
}

void InputSystem::Process(const WindowEvent& e) {
    // Ties the stamp to this call: the destructor sets it back to 0 however the function ends.
    struct StampScope {
        explicit StampScope(double t) { eventStamp = t; }
        ~StampScope() { eventStamp = 0; }
    } stamp(e.timestamp);
    Engine* engine = Engine::Current();
    switch (e.type) {
        case WindowEventType::PointerDown: {
            // Counted before p.down is set: the first finger adds one, and a second finger pressed
            // beside it adds none.
            if (pointersDown() == 0) ++firstTouchPresses_;
            Pointer& p = PointerFor(e.pointerId, e.touch);
            p.down = true;
            p.dragging = false;
            p.position = p.pressPosition = p.lastPosition = {e.x, e.y};
            p.hit = Raycast(p.position);
            UpdateHover(p, p.hit);  // p.hit is cleared if a handler destroys its node
            // Pressing anywhere but the selected field ends its editing.
            if (selected_) {
                bool inside = false;
                // A press on a child of the selected node counts as inside.
                for (Node* n = p.hit.node; n && !inside; n = n->parent()) inside = n == selected_->node();
                if (!inside) Select(nullptr);
            }
            // Read from p.hit only now, as the hover and deselect handlers above may have
            // destroyed the hit node.
            p.pressHit = p.hit.node;
            p.fromBackground = p.hit.kind == HitKind::Background;
            p.downHandler = FindHandlerNode<IPointerDownHandler>(p.hit.node);
            p.clickHandler = FindHandlerNode<IPointerClickHandler>(p.hit.node);
            PointerEventData d = MakeData(p, p.hit);
            p.dragHandler = FindHandlerNode<IDragHandler>(p.hit.node);
            Send<IDragHandler>(p.dragHandler, [&](IDragHandler& h) { h.OnInitializePotentialDrag(d); });
            // Built again because the handler just called may have destroyed a node that the first
            // data pointed at.
            d = MakeData(p, p.hit);
            Send<IPointerDownHandler>(p.downHandler, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
            break;
        }
        case WindowEventType::PointerMove: {
            Pointer& p = PointerFor(e.pointerId, e.touch);
            MovePointer(p, {e.x, e.y});
            break;
        }
        case WindowEventType::Wheel: {
            Pointer& p = PointerFor(e.pointerId, e.touch);
            // Both positions are set, so a wheel event carries a zero delta.
            p.position = p.lastPosition = {e.x, e.y};
            const Hit hit = Raycast(p.position);
            PointerEventData d = MakeData(p, hit);
            d.scrollDelta = {e.wheelX, e.wheelY};
            Send<IScrollHandler>(FindHandlerNode<IScrollHandler>(hit.node),
                                 [&](IScrollHandler& h) { h.OnScroll(d); });
            break;
        }
        case WindowEventType::PointerUp:
        case WindowEventType::PointerCancel: {
            Pointer& p = PointerFor(e.pointerId, e.touch);
            if (!p.down) break;
            // A release at a new place is handled as a move first, so a jump past the threshold on
            // a draggable press becomes a drag and not a click.
            if (Vec2{e.x, e.y} != p.position) MovePointer(p, {e.x, e.y});
            p.lastPosition = p.position;
            p.hit = Raycast(p.position);
            if (p.dragging) EndDrag(p, p.hit);
            PointerEventData d = MakeData(p, p.hit);
            // Null when the start of a drag already released the press, or when the pressed node
            // was destroyed.
            if (p.pressHit) {
                Node* up = FindHandlerNode<IPointerUpHandler>(p.pressHit);
                Send<IPointerUpHandler>(up, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            }
            // Press and release may hit different children as long as both lead up to the same
            // click node. A cancel gets its up but no click.
            if (e.type == WindowEventType::PointerUp && p.clickHandler &&
                FindHandlerNode<IPointerClickHandler>(p.hit.node) == p.clickHandler) {
                d = MakeData(p, p.hit);  // an up handler may have destroyed what d pointed at
                Send<IPointerClickHandler>(p.clickHandler,
                                           [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
            }
            // Set only after the handlers above, which therefore still see this pointer as down.
            p.down = false;
            p.pressHit = p.downHandler = p.clickHandler = p.dragHandler = nullptr;
            // A lifted finger is nowhere; a mouse still hovers.
            UpdateHover(p, p.touch ? Hit{} : p.hit);
            if (p.touch) {
                // Copied because p lies inside pointers_, whose elements shift during the erase.
                const int id = p.id;
                spareEntered_.swap(p.entered);
                std::erase_if(pointers_, [id](const Pointer& q) { return q.id == id; });
            }
            break;
        }
        case WindowEventType::KeyUp:
            // The cast gives null both for no selection and for a selected component that takes no
            // text.
            if (!dynamic_cast<ITextInputHandler*>(selected_)) OnKey.Raise(e.key, false);
            break;
        case WindowEventType::KeyDown:
        case WindowEventType::TextInput:
            // Key repeats reach a text handler too; only the events raised below drop them.
            if (auto* h = dynamic_cast<ITextInputHandler*>(selected_)) {
                if (e.type == WindowEventType::KeyDown)
                    h->OnKeyDown(e.key);
                else
                    h->OnTextInput(e.text);
            } else if (e.type == WindowEventType::KeyDown && !e.repeat) {
                // A held back key goes back once.
                if (e.key == Key::Escape || e.key == Key::Back)
                    OnBackKey.Raise();
                else
                    OnKey.Raise(e.key, true);
            }
            break;
        case WindowEventType::TextInputEnded:
            if (dynamic_cast<ITextInputHandler*>(selected_)) Select(nullptr);
            break;
        case WindowEventType::FocusLost:
        case WindowEventType::Minimized:
            // Testing the current state means that a focus loss followed by a minimise pauses
            // once.
            if (engine && !engine->applicationPaused()) engine->SetApplicationPaused(true);
            break;
        case WindowEventType::FocusGained:
        case WindowEventType::Restored:
            if (engine && engine->applicationPaused()) engine->SetApplicationPaused(false);
            break;
        case WindowEventType::Resized:
            Screen::width = std::max(1, e.width);
            Screen::height = std::max(1, e.height);
            break;
        case WindowEventType::Quit:
            if (engine) engine->Quit();
            break;
    }
}

// selected_ changes before OnDeselect, so that handler already sees the new selection. The
// window's text input is set last, from whatever is selected once the handler has returned.
void InputSystem::Select(Component* c) {
    if (c == selected_) return;
    Component* old = selected_;
    selected_ = c;
    if (auto* h = dynamic_cast<ITextInputHandler*>(old)) h->OnDeselect();
    if (window_) window_->SetTextInput(dynamic_cast<ITextInputHandler*>(selected_) != nullptr);
}

// Tries canvases, sprites and the background in turn and returns the first hit. Both lists are
// read from the back, so entries collected last win. A UI element that takes hits blocks what lies
// beneath even with no handler, while a sprite without one lets the search go on.
InputSystem::Hit InputSystem::Raycast(Vec2 screen) {
    Engine* engine = Engine::Current();
    if (!engine) return {};
    Node* root = engine->root();
    const int w = window_ ? window_->width() : Screen::width;
    const int h = window_ ? window_->height() : Screen::height;
    Renderer::CollectCanvases(root, canvases_);
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        // Walk reports through Visit, which reads probe_ and writes uiHit_, so the result is
        // cleared for each canvas.
        uiHit_ = nullptr;
        probe_ = screen;
        Walk(**it, w, h);
        if (uiHit_) return {HitKind::Ui, uiHit_};
    }
    if (Camera* cam = Camera::main()) {
        const Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
        SpriteRenderer::CollectSorted(root, sprites_);
        for (auto it = sprites_.rbegin(); it != sprites_.rend(); ++it) {
            SpriteRenderer* s = *it;
            if (s->raycastTarget && s->ContainsWorldPoint({world.x, world.y}) && HandlesPointers(s->node()))
                return {HitKind::Sprite, s->node()};
        }
    }
    if (BackgroundCatcher* c = BackgroundCatcher::Current()) return {HitKind::Background, c->node()};
    return {};
}

// Overwrites any earlier hit, so the last matching element visited in a canvas wins. One live
// graphic that is a raycast target is enough.
void InputSystem::Visit(const UiElement& e) {
    if (!e.blocksRaycasts) return;
    for (const auto& c : e.node->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->enabled() && !g->destroyed() && g->raycastTarget && e.Contains(probe_)) {
            uiHit_ = e.node;
            return;
        }
    }
}

}  // namespace platform
