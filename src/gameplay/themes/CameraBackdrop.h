#pragma once
// Keeps a theme's backdrop in view: the node sits at the camera's centre and every sprite renderer
// below it is sized to cover the camera's view, keeping the picture's shape (cropped, never
// stretched).
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Camera;
class SpriteRenderer;
}  // namespace platform

class CameraBackdrop : public platform::Component {
public:
    platform::Camera* cam = nullptr;  // the main camera when unset

    void Start() override;
    void LateUpdate() override;

private:
    // The theme's pictures are fixed once it is built; a new theme comes with a new backdrop.
    std::vector<platform::SpriteRenderer*> renderers_;
};
