#pragma once
// The game's small dialogs: each popup is made from the template "Popups/<name>" the first time it is
// asked for, then kept and reused. Open popups form a stack, the top one last; a popup with an
// animation comes and goes with it. Also flashes short toast messages.
//
// The controller answers the back key while a popup is open (it closes the top one, as its close
// button would), and on every scene load takes the first popup-style Controller on the new scene's
// roots as the current scene controller.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/SingletonMono.h"

namespace platform {
class CanvasGroup;
class Node;
class Text;
struct LoadedScene;
}  // namespace platform

namespace Tiny {

class Controller;

class PopupController : public platform::SingletonMono<PopupController> {
public:
    std::string resourcesPath = "Popups";
    // Parent of every popup; a canvas of the controller's own when not given.
    platform::Node* _root = nullptr;
    // The toast; one of the controller's own when neither is given.
    platform::CanvasGroup* _toast = nullptr;
    platform::Text* _toastText = nullptr;

    void Popup(const std::string& name, std::any data = {});
    void Close(bool doAnimation, std::function<void()> callback = nullptr);
    void forceCloseAllPopups();
    // The top popup's name; else the current scene controller's; else "Empty".
    std::string Current() const;
    void Toast(const std::string& text);
    // Closes every popup at once, lets the current scene controller go, and loads the named scene in
    // place of the loaded ones.
    void Scene(const std::string& name);

    const std::vector<std::string>& currentPopups() const { return _currentPopups; }
    bool toastShowing() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Controller;
    // A popup or scene controller is going away.
    void Forget(const Controller* controller);
    void OnSceneLoaded(const platform::LoadedScene& scene);
    Controller* FindOrCreate(const std::string& name);
    void BuildDefaults();

    std::vector<std::string> _currentPopups;
    std::map<std::string, Controller*> _popups;
    Controller* _currentScene = nullptr;
};

}  // namespace Tiny
