#pragma once
// Base of every screen, popup scene and menu scene the screen manager shows. The manager calls the
// hooks; a screen overrides the ones it needs. Data handed to a screen change arrives in OnSet, after
// the scene's Awake and OnEnable and before its Start.
#include <any>
#include <functional>

#include "platform/core/Component.h"

namespace platform {

class ScreenController : public Component {
public:
    using Callback = std::function<void(ScreenController&)>;

    virtual void OnSet(const std::any& data) { (void)data; }
    virtual void OnShow() {}
    virtual void OnHide() {}
    // False while a popup of the manager covers this screen, true again when it closes.
    virtual void OnFocus(bool isFocus) { (void)isFocus; }
    // The back key (Escape on the desktop). By default closes the top popup or goes back a screen.
    virtual void OnKeyBack();
    // Called once when the screen first starts and again every time it becomes active after that.
    virtual void OnEnableFS() {}
    // Start of a screen run with no manager (a scene opened on its own), just before OnEnableFS.
    virtual void OnStartWithoutSceneManager() {}

    bool IsStarted() const { return isStarted_; }

    // Set by the manager from the caller's callbacks: with this controller once it is active, and
    // when it leaves.
    Callback OnActive;
    Callback OnDeactive;

    // A screen overriding these calls the base, which keeps the OnEnableFS calls.
    void OnEnable() override;
    void Start() override;

private:
    bool isStarted_ = false;
};

}  // namespace platform
