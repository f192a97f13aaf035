/*
 * Turns pointer events into a tint and a click. A press records its pointer id, and up, exit and
 * enter events from other pointers are ignored. Clicks do not depend on the press state:
 * OnPointerClick and Click check only IsInteractable.
 */
#include "ui/widgets/Button.h"

#include "platform/core/Node.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"

namespace platform {

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Drops a press in progress, so enabling the button again with the finger still down does not
    // bring the pressed tint back.
    if (!on) pressed_ = held_ = false;
    ApplyTint();
}

bool Button::IsInteractable() const { return interactable_ && GroupsAllowInteraction(node()); }

void Button::Start() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

// Canvas groups may change without telling the button.
void Button::Update() { ApplyTint(); }

void Button::ApplyTint() {
    if (!targetGraphic) return;
    // Disabled comes first because a canvas group can block the button mid-press, while pressed_
    // is still true.
    const Color c = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    targetGraphic->SetTint(c);
}

void Button::OnDisable() { pressed_ = held_ = false; }

void Button::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable() || held_) return;
    held_ = pressed_ = true;
    pointer_ = e.pointerId;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    held_ = pressed_ = false;
    ApplyTint();
}

void Button::OnPointerExit(PointerEventData& e) {
    if (!held_ || e.pointerId != pointer_) return;
    // held_ stays set, so OnPointerEnter can restore the tint when the same pointer drags back.
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerEnter(PointerEventData& e) {
    if (!held_ || e.pointerId != pointer_) return;
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData& e) {
    (void)e;
    if (IsInteractable()) onClick.Raise();
}

void Button::Click() {
    if (IsInteractable()) onClick.Raise();
}

}  // namespace platform
