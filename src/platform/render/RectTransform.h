#pragma once
// Where a UI element sits in its parent's rectangle: anchors (fractions of the parent rectangle),
// the pivot's offset from the anchors, the size beyond the anchors' span, and the pivot (fractions
// of its own rectangle). The node's localPosition is added to the position and its scale and
// rotation apply about the pivot, so tweens of nodes work on UI elements too. Canvas units, y up.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

enum class AnchorPreset {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    Center,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    StretchAll,         // fills the parent
    StretchHorizontal,  // full width, height from sizeDelta, centred vertically
    StretchVertical,
    TopStretch,  // full width along the top edge
    BottomStretch,
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // Sets the anchors (and the pivot to the same corner or edge); keeps position and size values.
    void SetAnchorPreset(AnchorPreset preset);
    // Convenience for fixed-size elements.
    void SetSize(float width, float height) { sizeDelta = {width, height}; }

    // The element's rectangle inside a parent rectangle, in the parent's space.
    Rect RectIn(const Rect& parent) const;
    // The last laid-out rectangle in the element's own space (pivot at 0,0) and its size.
    Rect rect() const { return rect_; }

private:
    friend class UiWalker;
    Rect rect_{-50, -50, 100, 100};
};

}  // namespace platform
