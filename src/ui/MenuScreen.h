#pragma once
// The menu layer's screen, drawn above the browsing screens: the top bar with the profile's values
// and the settings button, and the bottom tab bar, shown only on the screens of `sceneShowBottom`.
// Start-up waits for it to report itself loaded.
#include <string>
#include <vector>

#include "platform/screens/ScreenController.h"

class MenuBottom;

class MenuScreen : public platform::ScreenController {
public:
    // True once a menu screen has become active, until it goes.
    static inline bool loaded = false;

    MenuBottom* menuBot = nullptr;
    std::vector<std::string> sceneShowBottom;

    MenuScreen();

    void CheckShowBottomMenu(const std::string& sceneName);
    void GoChallenge();
    void OnSettingClicked();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { loaded = false; }
};
