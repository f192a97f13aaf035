#pragma once
// An on/off control: a tap flips it (within a group, a tap turns it on and the others off), the
// `graphic` node (a checkmark, a tab's highlight) is shown while on, and onValueChanged tells.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"

namespace platform {

class ToggleGroup;

class Toggle : public Component, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    Node* graphic = nullptr;

    bool isOn() const { return isOn_; }
    // Sets the state; listeners hear of a change unless `notify` is false.
    void SetIsOn(bool on, bool notify = true);
    bool interactable = true;
    bool IsInteractable() const;

    ToggleGroup* group() const { return group_; }
    void SetGroup(ToggleGroup* group);

    void Start() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    friend class ToggleGroup;
    void ShowGraphic();
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
};

}  // namespace platform
