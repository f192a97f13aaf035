/*
 * Fits four equal lanes to a camera's view and turns background touches into lane numbers.
 * AlignCameraWithRatio places the markers and must run before touches count, because
 * OnBackgroundDown ignores them until a camera is set.
 */
#include "gameplay/tiles/AlignCamera.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/input/BackgroundCatcher.h"
#include "platform/render/Camera.h"

using platform::Vec3;

// A camera at x 0 with aspect 0.5625 and size 8 sees -4.5 to 4.5: lanes are 2.25 wide, separators
// lie at -2.25, 0 and 2.25, and centres at -3.375, -1.125, 1.125 and 3.375.
AlignCamera::Fit AlignCamera::Compute(float camX, float camY, float aspect, float orthographicSize) {
    Fit f{};
    f.left = camX - aspect * orthographicSize;
    f.right = camX + aspect * orthographicSize;
    f.top = camY + orthographicSize;
    f.bottom = camY - orthographicSize;
    f.linePadding = (f.right - f.left) * 0.25f;
    for (int k = 0; k < 3; ++k) f.lines[k] = f.left + f.linePadding * static_cast<float>(k + 1);
    f.lanes[0] = f.left + f.linePadding / 2;
    for (int k = 0; k < 3; ++k) f.lanes[k + 1] = f.lines[k] + f.linePadding / 2;
    return f;
}

float AlignCamera::FieldAspect(float cameraAspect) { return std::min(cameraAspect, kMaxFieldAspect); }

// Searches from the right for the first separator strictly left of x. With separators at -2.25, 0
// and 2.25, x = 1 gives lane 2 and x = 0 gives lane 1.
int32_t AlignCamera::LaneOf(float x, const std::array<float, 3>& separators) {
    for (int k = 2; k >= 0; --k)
        if (separators[k] < x) return k + 1;
    return 0;
}

void AlignCamera::AlignCameraWithRatio(platform::Camera* camera) {
    cam = camera;
    if (!cam) return;
    const Vec3 c = cam->node()->position();
    const Fit f = Compute(c.x, c.y, FieldAspect(cam->aspect()), cam->orthographicSize);
    if (left) left->SetPosition({f.left, 0, 0});
    if (right) right->SetPosition({f.right, 0, 0});
    if (top) top->SetPosition({0, f.top, 0});
    if (bottom) bottom->SetPosition({0, f.bottom, 0});
    linePadding = f.linePadding;
    for (int k = 0; k < 3; ++k)
        if (lines[k]) lines[k]->SetPosition({f.lines[k], 0, 0});
    lanes = f.lanes;
}

void AlignCamera::OnBackgroundDown(platform::PointerEventData& e) {
    if (!cam) return;
    const Vec3 p = cam->ScreenToWorldPoint({e.position.x, e.position.y, 0});
    // Reads the markers' present positions instead of the stored fit, so the test holds after they
    // have moved.
    if (left && right && (p.x < left->position().x || p.x > right->position().x)) return;
    std::array<float, 3> xs{};
    for (int k = 0; k < 3; ++k) xs[k] = lines[k] ? lines[k]->position().x : 0;
    OnCameraHit.Raise(LaneOf(p.x, xs), p);
}

void AlignCamera::OnEnable() {
    instance = this;
    auto* catcher = GetComponent<platform::BackgroundCatcher>();
    if (!catcher) catcher = node()->AddComponent<platform::BackgroundCatcher>();
    catcher->onPointerDown.Add(this, [this](platform::PointerEventData& e) { OnBackgroundDown(e); });
}

void AlignCamera::OnDisable() {
    if (auto* catcher = GetComponent<platform::BackgroundCatcher>()) catcher->onPointerDown.Remove(this);
    // Cleared only if still this object, so another one enabled meanwhile keeps its place.
    if (instance == this) instance = nullptr;
}
