#pragma once
// Drives every running visual state transition: one per engine, made on first request as the scene
// object "@VSHelper", raising OnUpdate once per frame.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class VisualStateHelper : public platform::Component {
public:
    // Creates the updater when there is none (null only when no engine runs).
    static VisualStateHelper* Instance();
    static bool IsActive() { return instance_ != nullptr; }

    platform::Event<> OnUpdate;

    void Update() override { OnUpdate.Raise(); }
    void OnDestroy() override;

private:
    static inline VisualStateHelper* instance_ = nullptr;
};
