/*
 * Makes OnEnableFS run first from Start and then on each later OnEnable, and by default sends the
 * back key to the manager's Close.
 */
#include "platform/screens/ScreenController.h"

#include "platform/screens/ScreenManager.h"

namespace platform {

void ScreenController::OnKeyBack() {
    if (auto* manager = ScreenManager::Instance()) manager->Close(false, nullptr);
}

void ScreenController::OnEnable() {
    if (isStarted_) OnEnableFS();
}

void ScreenController::Start() {
    if (!ScreenManager::Instance()) OnStartWithoutSceneManager();
    OnEnableFS();
    isStarted_ = true;
}

}  // namespace platform
