#include <gtest/gtest.h>

#include <ostream>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Screen.h"

using namespace platform;

namespace {
struct CameraCase {
    int width, height;
    float size;
    Vec3 camPos;
    Vec3 screen;  // pixels, top-left origin
    Vec3 world;
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " screen (" << c.screen.x << ", " << c.screen.y << ")";
}

class CameraConversions : public testing::TestWithParam<CameraCase> {};

TEST_P(CameraConversions, ScreenAndWorldPointsMapBothWays) {
    const CameraCase& c = GetParam();
    Engine engine;
    Screen::width = c.width;
    Screen::height = c.height;
    Node* n = Node::Create("cam");
    n->localPosition = c.camPos;
    auto* cam = n->AddComponent<Camera>();
    cam->orthographicSize = c.size;
    EXPECT_FLOAT_EQ(cam->aspect(), static_cast<float>(c.width) / c.height);
    const Vec3 w = cam->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    const Vec3 s = cam->WorldToScreenPoint({c.world.x, c.world.y, 0});
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    EXPECT_NEAR(s.z, 0 - c.camPos.z, 1e-4f);
}

// Portrait phone and a square window: the visible height is fixed, the width follows the aspect.
INSTANTIATE_TEST_SUITE_P(TwoAspects, CameraConversions,
                         testing::Values(CameraCase{540, 960, 5, {0, 0, -10}, {270, 480, 0}, {0, 0, 0}},
                                         CameraCase{540, 960, 5, {0, 0, -10}, {0, 0, 0}, {-2.8125f, 5, 0}},
                                         CameraCase{
                                             540, 960, 5, {0, 0, -10}, {540, 960, 0}, {2.8125f, -5, 0}},
                                         CameraCase{540, 960, 5, {1, 20, -10}, {270, 960, 0}, {1, 15, 0}},
                                         CameraCase{800, 800, 4, {0, 0, -10}, {0, 800, 0}, {-4, -4, 0}},
                                         CameraCase{800, 800, 4, {0, 0, -10}, {600, 200, 0}, {2, 2, 0}},
                                         CameraCase{800, 800, 4, {-3, 2, -10}, {400, 400, 0}, {-3, 2, 0}}));

struct CanvasCase {
    Canvas::ScaleMode mode;
    float match;
    int width, height;
    float scale;
    Vec2 size;
    Vec2 canvasOrigin;  // where canvas (0,0) lands on screen
};

void PrintTo(const CanvasCase& c, std::ostream* os) {
    *os << (c.mode == Canvas::ScaleMode::Letterbox ? "letterbox "
            : c.mode == Canvas::ScaleMode::Expand  ? "expand "
                                                   : "match ")
        << c.match << " at " << c.width << "x" << c.height;
}

class CanvasScaling : public testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasScaling, ReferenceResolutionFitsTheWindow) {
    const CanvasCase& c = GetParam();
    Canvas canvas;
    canvas.scaleMode = c.mode;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.Scale(c.width, c.height), c.scale, 1e-4f);
    const Vec2 size = canvas.Size(c.width, c.height);
    EXPECT_NEAR(size.x, c.size.x, 0.05f);
    EXPECT_NEAR(size.y, c.size.y, 0.05f);
    const Vec2 origin = canvas.CanvasToScreen(c.width, c.height).Apply({0, 0});
    EXPECT_NEAR(origin.x, c.canvasOrigin.x, 0.01f);
    EXPECT_NEAR(origin.y, c.canvasOrigin.y, 0.01f);
}

using M = Canvas::ScaleMode;
INSTANTIATE_TEST_SUITE_P(
    Modes, CanvasScaling,
    testing::Values(
        // Same shape as the reference: every mode agrees.
        CanvasCase{M::MatchWidthOrHeight, 0.5f, 540, 960, 0.5f, {1080, 1920}, {0, 960}},
        CanvasCase{M::Letterbox, 0, 540, 960, 0.5f, {1080, 1920}, {0, 960}},
        // A wider window: match width keeps 1080 across, match height keeps 1920 tall.
        CanvasCase{M::MatchWidthOrHeight, 0, 1080, 1080, 1, {1080, 1080}, {0, 1080}},
        CanvasCase{M::MatchWidthOrHeight, 1, 1080, 1080, 0.5625f, {1920, 1920}, {0, 1080}},
        // Halfway in log space: the geometric mean of the two scales.
        CanvasCase{M::MatchWidthOrHeight, 0.5f, 1080, 1080, 0.75f, {1440, 1440}, {0, 1080}},
        // Letterbox: the whole reference area in view, centred with bars at the sides.
        CanvasCase{M::Letterbox, 0, 1080, 1080, 0.5625f, {1080, 1920}, {236.25f, 1080}},
        // A taller window letterboxes at top and bottom.
        CanvasCase{M::Letterbox, 0, 540, 1200, 0.5f, {1080, 1920}, {0, 1080}},
        // Expand: the reference fits and the canvas grows along the longer side (a 9:19.5 phone,
        // a square window); the default, so a new canvas never cuts a layout made for 1080 x 1920.
        CanvasCase{M::Expand, 0, 780, 1688, 780.0f / 1080, {1080, 2337.2f}, {0, 1688}},
        CanvasCase{M::Expand, 0, 1080, 1080, 0.5625f, {1920, 1920}, {0, 1080}},
        CanvasCase{Canvas{}.scaleMode, 0, 540, 960, 0.5f, {1080, 1920}, {0, 960}}));

}  // namespace
