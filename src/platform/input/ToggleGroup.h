#pragma once
// Keeps at most one of its toggles on (tabs). With allowSwitchOff the one that is on may be turned
// off too, leaving none.
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    void SetAllTogglesOff();
    const std::vector<Toggle*>& toggles() const { return toggles_; }

    void OnDestroy() override;

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnedOn(Toggle* t);
    std::vector<Toggle*> toggles_;
};

}  // namespace platform
