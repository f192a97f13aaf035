/*
 * Ties a popup to PopupController: it finds its animation on waking, passes its close button on,
 * and has itself forgotten when destroyed, so no dangling pointer stays there.
 */
#include "ui/Controller.h"

#include "platform/core/Node.h"
#include "ui/PopupController.h"

namespace Tiny {

std::string Controller::SceneName() const { return node() ? node()->name : std::string(); }

void Controller::OnClose() {
    if (auto* popups = PopupController::Instance()) popups->Close(doAnimation, nullptr);
}

void Controller::Awake() {
    if (!SceneAnimation) SceneAnimation = GetComponent<Tiny::SceneAnimation>();
}

void Controller::OnDestroy() {
    if (auto* popups = PopupController::Instance()) popups->Forget(this);
}

}  // namespace Tiny
