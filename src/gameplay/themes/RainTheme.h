#pragma once
// A theme of falling rain: the first star brings heavier rain, the first crown a burst.
#include "gameplay/themes/GamePlayThemes.h"

namespace platform {
class Node;
}

class RainTheme : public GamePlayThemes {
public:
    platform::Node* effectStar1 = nullptr;
    platform::Node* effectCrown1 = nullptr;

    void OnStarChange(int star) override;
};
