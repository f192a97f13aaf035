#pragma once
// The menu layer's screen. Start-up waits for it to report itself loaded; the bars it will hold come
// with the menu's own work.
#include "platform/screens/ScreenController.h"

class MenuScreen : public platform::ScreenController {
public:
    // True while a menu screen has started and not yet gone.
    static inline bool loaded = false;

    void Start() override {
        ScreenController::Start();
        loaded = true;
    }
    void OnDestroy() override { loaded = false; }
};
