/*
 * Converts between world units and window pixels for an orthographic view, and keeps the list of
 * enabled cameras. Both point conversions go through WorldToScreen, so they stay each other's
 * inverse.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/Node.h"
#include "platform/render/Screen.h"

namespace platform {
namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

// The list is in order of enabling, so disabling the front camera hands the role to the next.
Camera* Camera::main() { return Cameras().empty() ? nullptr : Cameras().front(); }

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

int Camera::pixelWidth() const { return width_ > 0 ? width_ : std::max(1, Screen::width); }
int Camera::pixelHeight() const { return height_ > 0 ? height_ : std::max(1, Screen::height); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

// Each side is separate: zero or less returns it to the screen's size.
void Camera::SetPixelSize(int width, int height) {
    width_ = width;
    height_ = height;
}

// Read right to left: centre on the camera, scale, move to mid-window. With orthographicSize 5 and
// 1000 pixels of height, a unit is 100 pixels, so a point one unit above the camera lands at y
// 400.
Affine2 Camera::WorldToScreen() const {
    const Vec3 p = node()->position();
    const float unitsToPixels = pixelHeight() / (2.0f * orthographicSize);
    // y flips: world y goes up, screen y goes down.
    return Affine2::Translate(pixelWidth() * 0.5f, pixelHeight() * 0.5f) *
           Affine2::Scale(unitsToPixels, -unitsToPixels) * Affine2::Translate(-p.x, -p.y);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec2 s = WorldToScreen().Apply({world.x, world.y});
    return {s.x, s.y, world.z - node()->position().z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec2 w = WorldToScreen().Inverse().Apply({screen.x, screen.y});
    return {w.x, w.y, node()->position().z + screen.z};
}

Rect Camera::ViewRect() const {
    const Vec3 p = node()->position();
    const float h = orthographicSize * 2, w = h * aspect();
    return {p.x - w / 2, p.y - h / 2, w, h};
}

}  // namespace platform
