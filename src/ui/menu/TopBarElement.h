#pragma once
// One value of the top bar, read from the live profile when it becomes active, after every
// announced profile change and when the language changes.
#include <cstdint>

#include "platform/core/Component.h"

namespace platform {
class Text;
}

class TopBarElement : public platform::Component {
public:
    enum class ElementType : int32_t { Level = 0, Diamond = 1, Tile = 2, Life = 3, FreeRevive = 4 };

    ElementType eType = ElementType::Level;
    platform::Text* typeValueText = nullptr;

    virtual void OnGameProfileChange();

    void OnEnable() override;
    void OnDisable() override;
};
