/*
 * Listens to two shared events while enabled. A view change selects each element whose
 * viewTransition equals the view and unselects the others, so an unknown view clears them all.
 */
#include "ui/menu/MenuBarGUI.h"

#include "session/GameServices.h"
#include "ui/menu/MenuBarElement.h"

void MenuBarGUI::OnSceneViewChanged(const std::string& view) {
    for (MenuBarElement* menu : menus) {
        if (!menu) continue;
        if (menu->viewTransition == view)
            menu->Select();
        else
            menu->UnSelect();
    }
}

void MenuBarGUI::OnEnable() {
    MenuBarElement::MenuElementHit.Add(this, [this](MenuBarElement& m) { MenuElementHit(m); });
    GameServices::OnSceneViewChanged.Add(this, [this](const std::string& v) { OnSceneViewChanged(v); });
}

void MenuBarGUI::OnDisable() {
    MenuBarElement::MenuElementHit.Remove(this);
    GameServices::OnSceneViewChanged.Remove(this);
}
