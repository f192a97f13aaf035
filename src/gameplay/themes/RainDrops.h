#pragma once
// Falling rain: two copies of a drops picture stacked on top of each other slide down through the
// view and wrap around, so the rain never ends. Lives under a CameraBackdrop.
#include "platform/core/Component.h"

namespace platform {
class SpriteRenderer;
}

class RainDrops : public platform::Component {
public:
    platform::SpriteRenderer* upper = nullptr;
    platform::SpriteRenderer* lower = nullptr;
    float speed = 0.6f;   // picture heights per second
    float offset = 0.0f;  // 0..1 of a picture height

    void LateUpdate() override;
};
