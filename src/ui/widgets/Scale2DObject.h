#pragma once
// Keeps an object's size in proportion to the screen's width on screens of any shape: scales it by
// how much wider than the reference (18 : 37) the screen is.
#include "platform/core/Component.h"

class Scale2DObject : public platform::Component {
public:
    enum class MatchMode { Match_Width = 0, Match_Height = 1, All = 2 };

    MatchMode mode = MatchMode::All;  // every mode scales the same way
    float scaleBase = 0.4864865f;     // reference width / height

    static float Factor(int screenWidth, int screenHeight, float scaleBase);

    void Start() override;
};
