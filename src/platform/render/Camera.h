#pragma once
// Orthographic camera looking down -z at its node's x/y. orthographicSize is half the visible height
// in world units; the visible width follows from the aspect. Screen points are window pixels with
// the origin at the top-left corner (as pointer positions arrive); z carries the distance from the
// camera, as a screen point's z does.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Affine2.h"

namespace platform {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

    // The first enabled camera, or null.
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // Forces a size instead of the screen's (a camera rendering into a smaller target).
    void SetPixelSize(int width, int height);

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Affine2 WorldToScreen() const;
    // World-space rectangle the camera sees.
    Rect ViewRect() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    int width_ = 0, height_ = 0;
};

}  // namespace platform
