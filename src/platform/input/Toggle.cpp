/*
 * Keeps an on/off state in step with its graphic node, its group and its listeners. A tap ends in
 * SetIsOn, which stores the state, has the group switch the others off, shows or hides the graphic
 * and then raises onValueChanged.
 */
#include "platform/input/Toggle.h"

#include "platform/core/Node.h"
#include "platform/input/ToggleGroup.h"
#include "platform/render/CanvasGroup.h"

namespace platform {

bool Toggle::IsInteractable() const { return interactable && GroupsAllowInteraction(node()); }

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    // The last one on in a group that must keep one stays on.
    if (!on && group_ && !group_->allowSwitchOff && group_->ActiveToggle() == this && notify) return;
    isOn_ = on;
    // isOn_ is already true here, and the others raise false before this toggle raises true.
    if (on && group_) group_->TurnedOn(this);
    ShowGraphic();
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_) group_->Unregister(this);
    group_ = group;
    if (group_) {
        group_->Register(this);
        if (isOn_) group_->TurnedOn(this);
    }
}

void Toggle::ShowGraphic() {
    if (graphic) graphic->SetActive(isOn_);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnDestroy() {
    if (group_) group_->Unregister(this);
    group_ = nullptr;
}

void Toggle::OnPointerClick(PointerEventData& e) {
    (void)e;
    if (!IsInteractable()) return;
    if (group_ && isOn_ && !group_->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

}  // namespace platform
