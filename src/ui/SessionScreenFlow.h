#pragma once
// The session service's screen changes over the game's transitions and popups; installs itself for
// as long as it lives.
#include "platform/core/Component.h"
#include "session/SessionScreens.h"

class SessionScreenFlow : public platform::Component, public SessionScreens {
public:
    void Awake() override;
    void OnDestroy() override;

    void ChangeScreen(Screen screen, std::function<void()> onActive = nullptr) override;
    void HideMenu() override;
    void ShowMenu() override;
    void OpenWatchAds() override;
};
