#pragma once
// The root of a UI tree, laid out in a reference resolution (1080 x 1920) and scaled to the window.
// Expand (the default) scales so the whole reference area fits and the canvas grows along the
// window's longer side: a narrow phone (9:19.5) gets a taller canvas 1080 across, a tablet a wider
// one 1920 tall, and nothing laid out for the reference is cut. MatchWidthOrHeight blends between
// fitting the width (0) and the height (1), so one side always spans the window and the other grows
// or shrinks; Letterbox keeps the whole reference area in view, centred, with bars where the
// window's shape differs. Canvas units: origin at the lower-left corner,
// y going up. Canvases draw after the world, by sortingOrder then scene order.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Affine2.h"

namespace platform {

class Canvas : public Component {
public:
    enum class ScaleMode { Expand, MatchWidthOrHeight, Letterbox };

    Vec2 referenceResolution{1080, 1920};
    ScaleMode scaleMode = ScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Layout for a screen of this many pixels.
    float Scale(int screenWidth, int screenHeight) const;
    // The canvas's own rectangle in canvas units (its size; origin 0,0).
    Vec2 Size(int screenWidth, int screenHeight) const;
    Affine2 CanvasToScreen(int screenWidth, int screenHeight) const;
    // The same for the current Screen size.
    float scale() const;
    Vec2 size() const;
    Vec2 ScreenToCanvasPoint(Vec2 screen) const;
};

}  // namespace platform
