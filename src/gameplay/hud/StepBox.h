#pragma once
// One step of the star/crown progress strip: a star or a crown icon, dim until the step is reached.
#include <memory>

#include "gameplay/hud/ReusableTween.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

class StepBox : public platform::Component {
public:
    enum class TYPE { STAR = 0, CROWN = 1 };

    TYPE type = TYPE::STAR;
    std::shared_ptr<platform::Sprite> starActive, starDeactive, crownActive, crownDeactive;
    platform::Image* icon = nullptr;
    platform::Vec3 VectorZero{0, 0, 0};
    platform::Vec3 VectorOne{1, 1, 1};
    platform::Vec3 VectorDefault{1, 1, 1};
    platform::Vec3 punchScale{0.25f, 0.25f, 0.25f};

    void Start() override { ResetStep(); }

    void Active();
    void ResetStep();
    // A miss and a continue leave the strip as it is.
    void Dead() {}
    void Continue() {}

private:
    ReusableTween punch_;
};
