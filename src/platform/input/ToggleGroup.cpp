/*
 * Holds the member toggles, which add and remove themselves, and switches the others off when one
 * turns on.
 */
#include "platform/input/ToggleGroup.h"

#include <algorithm>

#include "platform/input/Toggle.h"

namespace platform {

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool keep = allowSwitchOff;
    // SetIsOn refuses to turn off the last active toggle while this is false, so it is lifted for
    // the loop.
    allowSwitchOff = true;
    for (Toggle* t : toggles_) t->SetIsOn(false);
    allowSwitchOff = keep;
}

void ToggleGroup::Register(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::TurnedOn(Toggle* on) {
    for (Toggle* t : toggles_)
        if (t != on && t->isOn()) {
            t->isOn_ = false;
            t->ShowGraphic();
            t->onValueChanged.Raise(false);
        }
}

void ToggleGroup::OnDestroy() {
    // Keeps toggles from calling a destroyed group later.
    for (Toggle* t : toggles_) t->group_ = nullptr;
    toggles_.clear();
}

}  // namespace platform
