#pragma once
// A one-off effect: each time its object is shown it swells into view, fades out and hides again.
#include "platform/core/Component.h"

namespace platform {
class SpriteRenderer;
}

class EffectBurst : public platform::Component {
public:
    platform::SpriteRenderer* sprite = nullptr;
    float startScale = 0.4f;
    float growSeconds = 0.6f;
    float holdSeconds = 0.4f;
    float fadeSeconds = 1.2f;
    // Stays shown (a lasting layer such as heavier rain) instead of fading out.
    bool lasting = false;

    void OnEnable() override;
};
