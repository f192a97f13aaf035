/*
 * Switches a highlight image on and off; with no image given and none on the first child, both
 * calls do nothing.
 */
#include "ui/menu/MenuBarElement.h"

#include "platform/core/Node.h"
#include "platform/render/Image.h"

void MenuBarElement::Awake() {
    if (!wallImg && node()->childCount() > 0) wallImg = node()->GetChild(0)->GetComponent<platform::Image>();
}

void MenuBarElement::Select() {
    if (wallImg) wallImg->SetEnabled(true);
}

void MenuBarElement::UnSelect() {
    if (wallImg) wallImg->SetEnabled(false);
}
