/*
 * Runs a smooth screen change as a chain of callbacks. SmoothTransition raises the overlay, its
 * completion calls RequestScreen, and the callback given to the screen manager records the new
 * screen and lowers the overlay; a plain change starts at RequestScreen. All fades share one
 * overlay group, and a new fade kills the running one together with its completion, which is how a
 * waiting request gets dropped. currentScene is written when the manager reports the screen
 * active, so a pending or failed change leaves the old name in place.
 */
#include "ui/ScreenTransition.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/screens/ScreenManager.h"

using platform::ScreenManager;

namespace {
// Above every screen, menu and popup.
constexpr int kOverlaySortingOrder = 1000;

platform::CanvasGroup* MakeOverlay(platform::Node* parent) {
    platform::Node* overlay = platform::Node::Create("Transition", parent);
    overlay->AddComponent<platform::Canvas>()->sortingOrder = kOverlaySortingOrder;
    auto* group = overlay->AddComponent<platform::CanvasGroup>();
    group->SetAlpha(0);
    platform::Node* fill = platform::Node::Create("Fill", overlay);
    fill->AddComponent<platform::RectTransform>()->SetAnchorPreset(platform::AnchorPreset::StretchAll);
    fill->AddComponent<platform::Image>()->SetColor(platform::Color::black());
    overlay->SetActive(false);
    return group;
}
}  // namespace

void ScreenTransition::Awake() {
    SingletonMono::Awake();
    // A second instance stops here, so it builds no overlay of its own.
    if (!IsTheInstance()) return;
    if (!transitionGroup) transitionGroup = MakeOverlay(node());
}

void ScreenTransition::OnEnable() {
    if (!IsTheInstance()) return;
    // Registered under this, the key OnDisable uses to take the handler off again.
    ScreenManager::OnScreenChangeStarted.Add(this,
                                             [](const std::string& name) { OnSceneChange.Raise(name); });
}

void ScreenTransition::OnDisable() { ScreenManager::OnScreenChangeStarted.Remove(this); }

void ScreenTransition::ChangeScreen(const std::string& sceneName, bool isSmooth,
                                    std::function<void()> OnComplete, std::any data) {
    // The test is against the screen reached, not one still being requested. A refused change does
    // not call OnComplete.
    if (sceneName == currentScene) {
        platform::Log::Warning("Scene is ready");
        return;
    }
    if (!isSmooth) {
        RequestScreen(sceneName, false, std::move(OnComplete), std::move(data));
        return;
    }
    // The request outlives this call by the length of the fade, so the name is copied and the
    // callback and data are moved into the lambda.
    SmoothTransition(
        true,
        [this, sceneName, OnComplete = std::move(OnComplete), data = std::move(data)]() mutable {
            RequestScreen(sceneName, true, std::move(OnComplete), std::move(data));
        },
        kFadeSeconds);
}

void ScreenTransition::RequestScreen(const std::string& sceneName, bool isSmooth,
                                     std::function<void()> OnComplete, std::any data) {
    ScreenManager* manager = ScreenManager::Instance();
    // OnComplete runs before currentScene is set, so inside it the previous name is still there.
    auto onActive = [this, sceneName, isSmooth, OnComplete](platform::ScreenController&) {
        if (OnComplete) OnComplete();
        currentScene = sceneName;
        if (isSmooth) SmoothTransition(false, nullptr, kFadeSeconds);
    };
    if (!manager || !manager->Screen(sceneName, std::move(data), onActive)) {
        // Nothing will come to lift the overlay: never leave the player before a black screen.
        platform::Log::Error("Cannot change to screen '" + sceneName + "'");
        if (isSmooth) SmoothTransition(false, nullptr, kFadeSeconds);
    }
}

void ScreenTransition::SmoothTransition(bool show, std::function<void()> OnComplete, float time) {
    // Without an overlay the completion runs at once, so a smooth change still reaches its
    // request.
    if (!transitionGroup) {
        if (OnComplete) OnComplete();
        return;
    }
    platform::CanvasGroup* group = transitionGroup;
    // Killed before the node is activated: the completion of an old fade-out would otherwise
    // deactivate the overlay in the middle of the new fade.
    platform::Tween::Kill(group);
    // The overlay takes every pointer while it is up, and none once it is gone.
    group->node()->SetActive(true);
    platform::Tween::Fade(group, show ? 1.0f : 0.0f, time)
        .SetUpdate(platform::Unscaled)
        .OnComplete([group, show, OnComplete = std::move(OnComplete)] {
            // Deactivated before OnComplete, so a fade started by that callback keeps the overlay
            // it has just activated.
            if (!show) group->node()->SetActive(false);
            if (OnComplete) OnComplete();
        });
}

void ScreenTransition::OpenPopUp(const std::string& popUpName, std::any data) {
    if (auto* manager = ScreenManager::Instance()) manager->PopUp(popUpName, std::move(data));
}

void ScreenTransition::ClosePopUp() {
    if (auto* manager = ScreenManager::Instance()) manager->Close(false, nullptr);
}

void ScreenTransition::HideMenu() {
    if (auto* manager = ScreenManager::Instance()) manager->HideMenu();
}

void ScreenTransition::ShowMenu() {
    if (auto* manager = ScreenManager::Instance()) manager->ShowMenu();
}
