/*
 * Runs the screen, menu, popup and loading scenes, each kind under its own layer node. A scene is
 * made by Build, placed in its slot or on the popup stack, and only then handed to Activate, which
 * calls the controller's hooks; Leave is the way out for all of them. Screen drops the open
 * popups, swaps the screen and records the visit in the history, which Close uses to go back once
 * no popup is left.
 */
#include "platform/screens/ScreenManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Fade.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/screens/Scenes.h"

namespace platform {
namespace {
constexpr float kPopupFadeSeconds = 0.15f;

// Dims what lies below a popup and takes the pointers meant for it.
Node* MakeShield(Node* layer) {
    Node* shield = Node::Create("Shield", layer);
    shield->AddComponent<Canvas>();
    Node* fill = Node::Create("Fill", shield);
    fill->AddComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::StretchAll);
    fill->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    return shield;
}
}  // namespace

void ScreenManager::Awake() {
    SingletonMono::Awake();
    // A second manager that is not the instance gets no layers; OnEnable and Start make the same
    // check.
    if (!IsTheInstance()) return;
    screenLayer_ = Node::Create("Screen", node());
    menuLayer_ = Node::Create("Menu", node());
    popupLayer_ = Node::Create("PopUps", node());
    loadingLayer_ = Node::Create("Loading", node());
}

void ScreenManager::OnEnable() {
    if (!IsTheInstance()) return;
    InputSystem::OnBackKey.Add(this, [this] { HandleBackKey(); });
}

void ScreenManager::OnDisable() { InputSystem::OnBackKey.Remove(this); }

void ScreenManager::Start() {
    if (IsTheInstance() && !screen_.root) ShowLoading();
}

ScreenManager::Shown ScreenManager::Build(const std::string& name, Node* layer) {
    Shown shown;
    Node* root = Scenes::Build(name, layer);
    if (!root) return shown;
    shown.name = name;
    shown.root = root;
    // Every scene answers to the manager, even one built without a controller.
    shown.controller = root->GetComponentInChildren<ScreenController>(true);
    // With this fallback, controller is set whenever root is, so callers may use it after testing
    // root alone.
    if (!shown.controller) shown.controller = root->AddComponent<ScreenController>();
    return shown;
}

// Called once the scene is in its place, so a hook that changes screens again finds it there.
void ScreenManager::Activate(ScreenController* c, const std::any& data, Callback onActive,
                             Callback onDeactive) {
    c->OnActive = std::move(onActive);
    c->OnDeactive = std::move(onDeactive);
    c->OnSet(data);
    c->OnShow();
    c->OnFocus(true);
    if (c->OnActive) {
        const Callback call = c->OnActive;  // the callback may replace the member
        call(*c);
    }
}

void ScreenManager::Leave(Shown& shown) {
    // An empty slot is fine, so callers need not test it: the first Screen has no screen to leave.
    if (!shown.root) return;
    if (ScreenController* c = shown.controller; c && !c->destroyed()) {
        c->OnHide();
        if (c->OnDeactive) {
            const Callback call = c->OnDeactive;
            call(*c);
        }
    }
    // Out of sight and input now; freed at the end of the frame.
    shown.root->SetActive(false);
    Destroy(shown.root);
    if (shown.shield) Destroy(shown.shield);
    shown = Shown{};
}

bool ScreenManager::Screen(const std::string& name, std::any data, Callback onActive, Callback onDeactive) {
    if (!Scenes::Has(name)) {
        Log::Error("Screen '" + name + "' has no scene: the screen stays as it is");
        return false;
    }
    OnScreenChangeStarted.Raise(name);
    CloseAllPopups();
    // Asking for the current screen keeps its nodes: it only gets the new data, without OnHide or
    // OnShow.
    if (screen_.root && screen_.name == name) {
        screen_.controller->OnSet(data);
        if (onActive) onActive(*screen_.controller);
        Remember(name, data);
        return true;
    }
    Leave(screen_);
    screen_ = Build(name, screenLayer_);
    if (!screen_.root) return false;
    // The history and the loading scene are settled before Activate, because a hook there may call
    // Screen again.
    Remember(name, data);
    HideLoading();
    Activate(screen_.controller, data, std::move(onActive), std::move(onDeactive));
    return true;
}

void ScreenManager::Remember(const std::string& name, const std::any& data) {
    // Going to a screen already in the history goes back to it, so the history holds each name once.
    auto it = std::find_if(history_.begin(), history_.end(), [&](const Visit& v) { return v.name == name; });
    // With A, B, C in the history, going to B erases B and C and adds B again with its new data,
    // leaving A, B.
    if (it != history_.end()) history_.erase(it, history_.end());
    history_.push_back({name, data});
}

std::vector<std::string> ScreenManager::history() const {
    std::vector<std::string> names;
    for (const Visit& v : history_) names.push_back(v.name);
    return names;
}

bool ScreenManager::PopUp(const std::string& name, std::any data, Callback onActive, Callback onDeactive) {
    if (!Scenes::Has(name)) {
        Log::Error("Popup '" + name + "' has no scene");
        return false;
    }
    ScreenController* below = Top();
    if (below) below->OnFocus(false);
    Node* shield = MakeShield(popupLayer_);
    Shown shown = Build(name, popupLayer_);
    if (!shown.root) {
        // A failed build takes back the shield and the focus change, so what lay on top before is
        // on top again.
        Destroy(shield);
        if (below) below->OnFocus(true);
        return false;
    }
    shown.shield = shield;
    popups_.push_back(shown);
    // A popup with its own opacity fades in to it.
    if (auto* group = shown.root->GetComponent<CanvasGroup>()) {
        // The scene's own alpha is the fade's target, so it is read before being set to 0.
        // Unscaled time lets the fade run while the game's time is stopped.
        const float alpha = group->alpha();
        group->SetAlpha(0);
        Tween::Fade(group, alpha, kPopupFadeSeconds).SetUpdate(Unscaled);
    }
    Activate(shown.controller, data, std::move(onActive), std::move(onDeactive));
    return true;
}

void ScreenManager::ClosePopup(size_t index) {
    Shown closing = popups_[index];
    // Off the stack before Leave runs the hooks, so a hook that calls the manager doesn't meet
    // this popup again.
    popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(index));
    Leave(closing);
}

void ScreenManager::Close(bool immediate, std::function<void()> callback) {
    if (popups_.empty()) {
        // Going back needs the current visit and one before it. At the first screen nothing
        // changes, but the callback still runs.
        if (history_.size() >= 2) {
            history_.pop_back();
            // A copy: Screen takes the name by reference, and Remember erases this very entry from
            // history_.
            const Visit back = history_.back();
            Screen(back.name, back.data);
        }
        if (callback) callback();
        return;
    }
    Shown closing = popups_.back();
    popups_.pop_back();
    auto* group = closing.root->GetComponent<CanvasGroup>();
    if (immediate || !group) {
        Leave(closing);
        if (ScreenController* top = Top()) top->OnFocus(true);
        if (callback) callback();
        return;
    }
    // What lies below gets its focus back as the fade starts, while the callback waits for the
    // fade's end.
    if (ScreenController* top = Top()) top->OnFocus(true);
    // Off the stack and out of the way of pointers now; gone when the fade ends.
    group->blocksRaycasts = false;
    closing.shield->SetActive(false);
    // The fade-in may still be running and would pull the alpha the other way.
    Tween::Kill(group);
    Tween::Fade(group, 0, kPopupFadeSeconds)
        .SetUpdate(Unscaled)
        .OnComplete([closing, callback = std::move(callback)]() mutable {
            Leave(closing);
            if (callback) callback();
        });
}

void ScreenManager::CloseAllPopups() {
    while (!popups_.empty()) ClosePopup(popups_.size() - 1);
}

bool ScreenManager::LoadMenu(const std::string& name, std::any data, Callback onActive, Callback onDeactive) {
    if (!Scenes::Has(name)) {
        Log::Error("Menu '" + name + "' has no scene");
        return false;
    }
    Leave(menu_);
    // Undoes an earlier HideMenu, which switches off the whole layer and not the menu's own root.
    menuLayer_->SetActive(true);
    menu_ = Build(name, menuLayer_);
    if (!menu_.root) return false;
    Activate(menu_.controller, data, std::move(onActive), std::move(onDeactive));
    return true;
}

void ScreenManager::ShowMenu() { menuLayer_->SetActive(true); }
void ScreenManager::HideMenu() { menuLayer_->SetActive(false); }
bool ScreenManager::menuShown() const { return menu_.root && menuLayer_->activeSelf(); }

void ScreenManager::ShowLoading() {
    if (loading_.root || loadingSceneName.empty()) return;
    loading_ = Build(loadingSceneName, loadingLayer_);
    if (loading_.root) Activate(loading_.controller, {}, nullptr, nullptr);
}

void ScreenManager::HideLoading() { Leave(loading_); }

std::vector<std::string> ScreenManager::popupNames() const {
    std::vector<std::string> names;
    for (const Shown& p : popups_) names.push_back(p.name);
    return names;
}

// The menu and loading scenes never count as the top, so HandleBackKey does not call their
// controllers.
ScreenController* ScreenManager::Top() const {
    return popups_.empty() ? screen_.controller : popups_.back().controller;
}

// One handler per owner: adding again replaces the old one and moves it to the end, where it is
// asked first.
void ScreenManager::AddBackHandler(const void* owner, std::function<bool()> handler) {
    RemoveBackHandler(owner);
    backHandlers_.push_back({owner, std::move(handler)});
}

void ScreenManager::RemoveBackHandler(const void* owner) {
    std::erase_if(backHandlers_, [owner](const BackHandler& h) { return h.owner == owner; });
}

void ScreenManager::HandleBackKey() {
    // A copy: a handler may add or remove handlers.
    const std::vector<BackHandler> handlers = backHandlers_;
    // Newest first; the first handler to return true uses up the key. If none does, the top
    // controller's OnKeyBack runs, which by default calls Close.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->handler && it->handler()) return;
    if (ScreenController* top = Top()) top->OnKeyBack();
}

}  // namespace platform
