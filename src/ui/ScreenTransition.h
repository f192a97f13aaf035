#pragma once
// The game's way to change screens: over the screen manager, with an optional fade through an opaque
// overlay, remembering the screen reached last. Relays the manager's change-starting notice as
// OnSceneChange and wraps its popup and menu calls.
//
// A smooth change fades the overlay in (0.2 s), changes the screen, then fades it out (0.2 s). A
// smooth change started while another is still fading in drops the earlier one: its screen is never
// requested. A change to the screen already reached is refused with the warning "Scene is ready".
#include <any>
#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/SingletonMono.h"

namespace platform {
class CanvasGroup;
}

class ScreenTransition : public platform::SingletonMono<ScreenTransition> {
public:
    static constexpr float kFadeSeconds = 0.2f;

    static inline platform::Event<const std::string&> OnSceneChange;

    // Full-screen overlay: 0 invisible, 1 opaque. Built in Awake when not given.
    platform::CanvasGroup* transitionGroup = nullptr;
    // The last screen reached through ChangeScreen; empty at start.
    std::string currentScene;

    void ChangeScreen(const std::string& sceneName, bool isSmooth, std::function<void()> OnComplete = nullptr,
                      std::any data = {});
    void OpenPopUp(const std::string& popUpName, std::any data = {});
    void ClosePopUp();
    void HideMenu();
    void ShowMenu();

    // Animates the overlay to opaque (show) or invisible from where it is, stopping any animation
    // already running on it without completing it.
    void SmoothTransition(bool show, std::function<void()> OnComplete, float time);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RequestScreen(const std::string& sceneName, bool isSmooth, std::function<void()> OnComplete,
                       std::any data);
};
