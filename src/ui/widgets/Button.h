#pragma once
// A pressable UI control: click on release over the button, a pressed tint on its target graphic
// while held, and a greyed tint when not interactable (itself or through a canvas group).
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"

namespace platform {

class Graphic;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerExitHandler,
               public IPointerEnterHandler {
public:
    Event<> onClick;

    Graphic* targetGraphic = nullptr;  // null: a Graphic on the same node
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable itself and through every canvas group above.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }

    // Scripted press and release, as if tapped.
    void Click();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;

private:
    void ApplyTint();
    bool interactable_ = true;
    bool pressed_ = false;  // held down and still over the button
    bool held_ = false;     // held down, maybe dragged off
    int pointer_ = 0;
};

}  // namespace platform
