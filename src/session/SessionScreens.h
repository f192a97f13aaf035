#pragma once
// The screen changes and the dialog the session service asks for. The screen layer, which sits
// above the session, installs the one the game uses; with none installed no screen changes.
#include <functional>

class SessionScreens {
public:
    enum class Screen { GamePlay, Songlist, Result };

    virtual ~SessionScreens() = default;
    // A smooth change; `onActive` runs once the screen is active.
    virtual void ChangeScreen(Screen screen, std::function<void()> onActive = nullptr) = 0;
    virtual void HideMenu() = 0;
    virtual void ShowMenu() = 0;
    // The dialog that offers diamonds for a rewarded advertisement.
    virtual void OpenWatchAds() = 0;

    static inline SessionScreens* current = nullptr;
};
