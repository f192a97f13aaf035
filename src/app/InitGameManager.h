#pragma once
// The game's screen manager: the screen manager with the start-up sequence. It shows "Loading" until
// the first screen, opens the menu layer once the first scene is up, waits a bounded time for the
// remote configuration and the menu, then starts the session service.
#include "platform/core/Coroutine.h"
#include "platform/screens/ScreenManager.h"

class InitGameManager : public platform::ScreenManager {
public:
    static constexpr float kRemoteConfigWait = 5.0f;  // seconds of frame time
    static constexpr float kMenuWait = 3.0f;

    void Awake() override;
    void Start() override;

    platform::Task waitInit();
};
