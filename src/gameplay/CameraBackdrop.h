#pragma once
// Keeps a theme's backdrop in view: the node sits at the camera's centre and every sprite renderer
// below it is sized to cover the camera's view, keeping the picture's shape (cropped, never
// stretched).
#include "platform/core/Component.h"

namespace platform {
class Camera;
}

class CameraBackdrop : public platform::Component {
public:
    platform::Camera* cam = nullptr;  // the main camera when unset

    void LateUpdate() override;
};
