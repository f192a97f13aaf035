#pragma once
// Shows the game's screens: one screen at a time, popup scenes stacked above it (each over a shield
// that keeps pointers off what lies below), a menu scene drawn above every screen that can be shown
// or hidden, and a loading scene shown until the first screen is up. Every scene comes from a builder
// registered with Scenes; a screen is built when it is entered and torn down when it is left.
//
// Layers, drawn in this order for canvases of equal sorting order: screen, menu, popups, loading.
// Calls run at once: the old screen's OnHide and on-deactive callback, then the new scene is built
// and becomes the current screen, then it gets OnSet(data), OnShow, OnFocus(true) and the on-active
// callback, all before Screen returns.
//
// The back key goes to the newest back handler that takes it (the game's own dialogs), else to the
// top popup's or the screen's OnKeyBack.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/SingletonMono.h"
#include "platform/screens/ScreenController.h"

namespace platform {

class ScreenManager : public SingletonMono<ScreenManager> {
public:
    using Callback = ScreenController::Callback;

    // Scene shown from the manager's start until the first screen is active; none when empty.
    std::string loadingSceneName;

    // A screen change begins, with the target screen's name.
    static inline Event<const std::string&> OnScreenChangeStarted;

    // Makes the named scene the only screen (closing every popup of the manager first). Going to the
    // screen already shown keeps it and only hands it the data. False, with nothing changed and no
    // callback, when no scene has that name.
    bool Screen(const std::string& name, std::any data = {}, Callback onActive = nullptr,
                Callback onDeactive = nullptr);
    // Opens the named scene above the screen and any open popup.
    bool PopUp(const std::string& name, std::any data = {}, Callback onActive = nullptr,
               Callback onDeactive = nullptr);
    // Closes the top popup, or with none open goes back to the screen before this one (if any), then
    // runs the callback. A popup whose root has a CanvasGroup fades in when opened and, unless
    // `immediate`, fades out (0.15 s, real time) before it goes and the callback runs.
    void Close(bool immediate = false, std::function<void()> callback = nullptr);
    void CloseAllPopups();

    // Loads the menu scene in place of an earlier one; it is shown.
    bool LoadMenu(const std::string& name, std::any data = {}, Callback onActive = nullptr,
                  Callback onDeactive = nullptr);
    void ShowMenu();
    void HideMenu();
    bool menuShown() const;

    void ShowLoading();
    void HideLoading();
    bool loadingShown() const { return loading_.root != nullptr; }

    // Empty before the first screen.
    const std::string& currentScreen() const { return screen_.name; }
    ScreenController* screenController() const { return screen_.controller; }
    ScreenController* menuController() const { return menu_.controller; }
    std::vector<std::string> popupNames() const;
    // The top popup's controller, else the screen's; null before the first screen.
    ScreenController* Top() const;
    // Screens the back action returns through, oldest first; the current screen last.
    std::vector<std::string> history() const;

    // A handler returns true when it took the back key. The newest is asked first.
    static void AddBackHandler(const void* owner, std::function<bool()> handler);
    static void RemoveBackHandler(const void* owner);
    void HandleBackKey();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    struct Shown {
        std::string name;
        Node* root = nullptr;
        Node* shield = nullptr;
        ScreenController* controller = nullptr;
    };
    struct Visit {
        std::string name;
        std::any data;
    };

    Shown Build(const std::string& name, Node* layer);
    static void Activate(ScreenController* controller, const std::any& data, Callback onActive,
                         Callback onDeactive);
    static void Leave(Shown& shown);
    void ClosePopup(size_t index);
    void Remember(const std::string& name, const std::any& data);

    Node* screenLayer_ = nullptr;
    Node* menuLayer_ = nullptr;
    Node* popupLayer_ = nullptr;
    Node* loadingLayer_ = nullptr;
    Shown screen_, menu_, loading_;
    std::vector<Shown> popups_;
    std::vector<Visit> history_;

    struct BackHandler {
        const void* owner;
        std::function<bool()> handler;
    };
    static inline std::vector<BackHandler> backHandlers_;
};

}  // namespace platform
