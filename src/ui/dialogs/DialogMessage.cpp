#include "ui/dialogs/DialogMessage.h"

#include "platform/core/Tween.h"

void DialogMessage::SetViewState(bool isShow) {
    ViewElement::SetViewState(isShow);
    if (!isShow) return;
    // Linked to the component, not its object: the hide must still run after the object went inactive.
    platform::Tween::DelayedCall(kShowSeconds, [this] { SetViewState(false); }).SetLink(this);
}
