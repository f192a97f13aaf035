#pragma once
// One element of the older menu bar: stands for a view and lights its highlight while selected.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {
class Image;
}

class MenuBarElement : public platform::Component {
public:
    static inline platform::Event<MenuBarElement&> MenuElementHit;

    std::string viewTransition;
    // The highlight; the first child's image when not given.
    platform::Image* wallImg = nullptr;

    void Select();
    void UnSelect();
    void MenuHit() { MenuElementHit.Raise(*this); }

    void Awake() override;
};
