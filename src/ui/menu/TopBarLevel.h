#pragma once
// The level of the top bar: "LV. n" and a bar filled with the progress towards the next level.
#include "ui/menu/TopBarElement.h"

namespace platform {
class Image;
}

class TopBarLevel : public TopBarElement {
public:
    platform::Image* fillImg = nullptr;
    float targetFill = 167;  // not read

    TopBarLevel() { eType = ElementType::Level; }

    void OnGameProfileChange() override;
    void OnElementClicked();
};
