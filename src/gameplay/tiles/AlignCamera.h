#pragma once
// The play field's geometry: four lanes fitted to the camera's view, the screen edges and the hit
// line as markers that move with the camera, and the lane of a touch that hit no tile.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
class Node;
struct PointerEventData;
}  // namespace platform

class AlignCamera : public platform::Component {
public:
    static inline AlignCamera* instance = nullptr;

    // A touch on the track that landed on no tile: its lane and world point.
    platform::Event<int32_t, platform::Vec3> OnCameraHit;

    platform::Node* top = nullptr;
    platform::Node* bottom = nullptr;
    platform::Node* left = nullptr;
    platform::Node* right = nullptr;
    platform::Node* musicLine = nullptr;     // the hit line
    std::array<platform::Node*, 3> lines{};  // lane separators, left to right
    std::array<float, 4> lanes{};            // world x of the lane centres
    float linePadding = 0;                   // lane width
    platform::Camera* cam = nullptr;
    // The field is never wider than a phone held upright: on a wider window it keeps this shape in
    // the middle, the backgrounds filling the sides, so lanes and tiles keep their proportions.
    static constexpr float kMaxFieldAspect = 9.0f / 16.0f;

    // The field's width / height on a camera of this aspect.
    static float FieldAspect(float cameraAspect);

    // Where everything goes for a camera at (camX, camY) with this aspect (width / height) and
    // orthographic size (half the visible height).
    struct Fit {
        float left, right, top, bottom, linePadding;
        std::array<float, 3> lines;
        std::array<float, 4> lanes;
    };
    static Fit Compute(float camX, float camY, float aspect, float orthographicSize);
    // Lane of a world x against the separators' x: a point on a separator is in the lane on its left.
    static int32_t LaneOf(float x, const std::array<float, 3>& separators);

    void AlignCameraWithRatio(platform::Camera* camera);
    // The lane of a touch and the event, for a pointer-down on the background inside the field (the
    // sides beside a narrower field are scenery).
    void OnBackgroundDown(platform::PointerEventData& e);

    void OnEnable() override;
    void OnDisable() override;
};
