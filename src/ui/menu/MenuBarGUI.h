#pragma once
// The older menu bar: highlights the element of the view that is shown. Nothing in the game raises
// the view-change event today, so the highlights stay as the bar was built.
#include <string>
#include <vector>

#include "platform/core/Component.h"

class MenuBarElement;

class MenuBarGUI : public platform::Component {
public:
    std::vector<MenuBarElement*> menus;

    void OnSceneViewChanged(const std::string& view);
    void MenuElementHit(MenuBarElement& menu) { (void)menu; }

    void OnEnable() override;
    void OnDisable() override;
};
