/*
 * Runs the popup stack, the toast and the current scene controller. Opening finds or instantiates
 * the popup, pushes its name, activates it and calls OnActived, then OnShown once any animation
 * has ended. Closing pops the name first, then hides, and finishes with OnHidden, deactivation and
 * OnDeactived. The stack holds names while a map holds the reusable objects, so both must be kept
 * in agreement when a popup is destroyed.
 */
#include "ui/PopupController.h"

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/core/Tween.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"
#include "platform/screens/Scenes.h"
#include "platform/screens/ScreenManager.h"
#include "ui/Controller.h"

namespace Tiny {
namespace {
// Above the screens, the menu and their popups; below the screen-change overlay.
constexpr int kPopupSortingOrder = 500;
constexpr int kToastSortingOrder = 600;
constexpr float kToastFade = 0.15f;
constexpr float kToastHold = 1.0f;
}  // namespace

void PopupController::Awake() {
    SingletonMono::Awake();
    // A duplicate instance stops here, so it neither listens for scene loads nor builds a second
    // toast.
    if (!IsTheInstance()) return;
    // Removing first keeps a single subscription if Awake runs again for this object.
    platform::Scenes::OnSceneLoaded.Remove(this);
    platform::Scenes::OnSceneLoaded.Add(this, [this](const platform::LoadedScene& s) { OnSceneLoaded(s); });
    BuildDefaults();
    if (_toast) _toast->node()->SetActive(false);
}

void PopupController::BuildDefaults() {
    if (!_root) {
        _root = platform::Node::Create("Popups", node());
        _root->AddComponent<platform::Canvas>()->sortingOrder = kPopupSortingOrder;
    }
    // Either part being supplied skips the default toast; with just one of them, Toast does
    // nothing.
    if (_toast || _toastText) return;
    platform::Node* canvas = platform::Node::Create("ToastCanvas", node());
    canvas->AddComponent<platform::Canvas>()->sortingOrder = kToastSortingOrder;
    platform::Node* panel = platform::Node::Create("Toast", canvas);
    auto* rt = panel->AddComponent<platform::RectTransform>();
    rt->SetAnchorPreset(platform::AnchorPreset::BottomCenter);
    rt->anchoredPosition = {0, 320};
    rt->sizeDelta = {860, 150};
    auto* bg = panel->AddComponent<platform::Image>();
    bg->SetColor({0.12f, 0.12f, 0.14f, 0.92f});
    bg->cornerRadius = 40;
    // The toast is for reading only, so taps pass through to whatever lies beneath it.
    bg->raycastTarget = false;
    _toast = panel->AddComponent<platform::CanvasGroup>();
    _toast->blocksRaycasts = false;
    platform::Node* label = platform::Node::Create("Text", panel);
    label->AddComponent<platform::RectTransform>()->SetAnchorPreset(platform::AnchorPreset::StretchAll);
    _toastText = label->AddComponent<platform::Text>();
    _toastText->SetFontSize(46);
    _toastText->SetAlignment(platform::TextAnchor::MiddleCenter);
    _toastText->SetColor(platform::Color::white());
    _toastText->raycastTarget = false;
}

void PopupController::OnEnable() {
    if (!IsTheInstance()) return;
    // The back key closes the top popup, as its close button does.
    platform::ScreenManager::AddBackHandler(this, [this] {
        // Returning false leaves the back key to other handlers. It goes through OnClose, so a
        // popup that overrides it decides for itself what the key does.
        if (_currentPopups.empty()) return false;
        auto it = _popups.find(_currentPopups.back());
        if (it == _popups.end()) return false;
        it->second->OnClose();
        return true;
    });
}

void PopupController::OnDisable() { platform::ScreenManager::RemoveBackHandler(this); }

void PopupController::OnDestroy() {
    if (IsTheInstance()) platform::Scenes::OnSceneLoaded.Remove(this);
    SingletonMono::OnDestroy();
}

// Called from Controller::OnDestroy. Every stack entry under the popup's name goes along with its
// map entry, so a later Popup call instantiates a new object instead of using the destroyed one.
void PopupController::Forget(const Controller* controller) {
    if (_currentScene == controller) _currentScene = nullptr;
    for (auto it = _popups.begin(); it != _popups.end();) {
        if (it->second != controller) {
            ++it;
            continue;
        }
        std::erase(_currentPopups, it->first);
        it = _popups.erase(it);
    }
}

Controller* PopupController::FindOrCreate(const std::string& name) {
    if (auto it = _popups.find(name); it != _popups.end()) {
        platform::Log::Debug("load popup: " + name);
        return it->second;
    }
    const std::string path = resourcesPath + "/" + name;
    if (!platform::Templates::Has(path)) {
        platform::Log::Warning("Cannot load popup: " + path);
        return nullptr;
    }
    platform::Node* popup = platform::Templates::Instantiate(path, _root);
    Controller* controller = popup ? popup->GetComponent<Controller>() : nullptr;
    if (!controller) {
        // A template without a popup controller cannot be shown or closed.
        platform::Log::Warning("Cannot load popup: " + path);
        // Removes the node just instantiated, which nothing would track or close.
        if (popup) platform::Destroy(popup);
        return nullptr;
    }
    _popups[name] = controller;
    platform::Log::Debug("new popup: " + path);
    return controller;
}

void PopupController::Popup(const std::string& name, std::any data) {
    Controller* popup = FindOrCreate(name);
    if (!popup) {
        platform::Log::Warning("cannot load new popup!");
        return;
    }
    // Pushed before the callbacks run, so Current already names this popup inside OnActived.
    _currentPopups.push_back(name);
    popup->node()->SetActive(true);
    // Drawn over the popups opened earlier, which matches its place on top of the stack.
    popup->node()->SetAsLastSibling();
    popup->OnActived(data);
    if (popup->doAnimation && popup->SceneAnimation) {
        // The data is captured by copy because the animation may end after this call has returned.
        popup->SceneAnimation->Show([popup, data] { popup->OnShown(data); });
    } else {
        popup->OnShown(data);
    }
}

void PopupController::Close(bool doAnimation, std::function<void()> callback) {
    if (_currentPopups.empty()) {
        if (callback) callback();
        return;
    }
    // A copy, since pop_back destroys the string that the lookup below still needs.
    const std::string name = _currentPopups.back();
    // Popped before the animation starts, so Current and the back key already refer to the popup
    // beneath while this one is leaving.
    _currentPopups.pop_back();
    auto it = _popups.find(name);
    if (it == _popups.end()) {
        if (callback) callback();
        return;
    }
    Controller* popup = it->second;
    // OnHidden runs while the node is still active, OnDeactived after it is switched off, and the
    // caller's callback last.
    auto finish = [popup, callback = std::move(callback)] {
        popup->OnHidden();
        popup->node()->SetActive(false);
        popup->OnDeactived();
        if (callback) callback();
    };
    if (doAnimation && popup->SceneAnimation) {
        // Both the caller's flag and an animation are needed; forceCloseAllPopups passes false, so
        // its popups finish immediately.
        popup->SceneAnimation->Hide(std::move(finish));
    } else {
        finish();
    }
}

void PopupController::forceCloseAllPopups() {
    while (!_currentPopups.empty()) Close(false, nullptr);
}

std::string PopupController::Current() const {
    if (!_currentPopups.empty()) return _currentPopups.back();
    if (_currentScene) return _currentScene->SceneName();
    return "Empty";
}

bool PopupController::toastShowing() const { return _toast && _toast->node()->activeSelf(); }

void PopupController::Toast(const std::string& text) {
    // A message arriving while another shows is dropped, not queued. One toast takes 0.15 + 1.0 +
    // 0.15 = 1.3 seconds, and the node's active state marks it as busy until the closing step.
    if (!_toast || !_toastText || toastShowing()) return;
    platform::CanvasGroup* toast = _toast;
    platform::Tween::Kill(toast);
    toast->SetAlpha(0);
    toast->node()->SetActive(true);
    _toastText->SetText(text);
    platform::Sequence s = platform::Tween::Sequence();
    s.Append(platform::Tween::Fade(toast, 1.0f, kToastFade))
        .AppendInterval(kToastHold)
        .Append(platform::Tween::Fade(toast, 0.0f, kToastFade))
        .AppendCallback([toast] { toast->node()->SetActive(false); });
    // Unscaled time lets the toast run out even while the game is paused; the target is what the
    // Kill above looks for.
    s.SetUpdate(platform::Unscaled).SetTarget(toast).SetLink(toast);
}

void PopupController::Scene(const std::string& name) {
    forceCloseAllPopups();
    if (Controller* scene = _currentScene) {
        // Cleared before the callbacks, so Current no longer reports the scene being left while
        // they run.
        _currentScene = nullptr;
        scene->OnHidden();
        scene->OnDeactived();
    }
    platform::Scenes::Load(name);
}

void PopupController::OnSceneLoaded(const platform::LoadedScene& scene) {
    for (platform::Node* root : scene.roots) {
        if (!root) continue;
        // Only the root nodes themselves are checked, in order, and the first match ends the
        // search. If none has a controller, the previous value stays.
        if (auto* c = root->GetComponent<Controller>()) {
            _currentScene = c;
            c->OnActived(std::any{});
            c->OnShown(std::any{});
            return;
        }
    }
}

}  // namespace Tiny
