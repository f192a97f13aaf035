/*
 * Places a UI element within its parent's rectangle. SetAnchorPreset writes anchors and pivot for
 * common layouts, and RectIn combines them with sizeDelta and anchoredPosition to compute the
 * rectangle. Nothing is cached here, so a changed field shows in the next RectIn call.
 */
#include "platform/render/RectTransform.h"

namespace platform {

// The y axis goes up, so 1 is the top edge. Presets that stretch along an axis also zero sizeDelta
// there, since a leftover 100 would make the element 100 units larger than its parent. The other
// axis keeps its size.
void RectTransform::SetAnchorPreset(AnchorPreset p) {
    auto set = [&](Vec2 mn, Vec2 mx, Vec2 pv) {
        anchorMin = mn;
        anchorMax = mx;
        pivot = pv;
    };
    switch (p) {
        case AnchorPreset::TopLeft:
            set({0, 1}, {0, 1}, {0, 1});
            break;
        case AnchorPreset::TopCenter:
            set({0.5f, 1}, {0.5f, 1}, {0.5f, 1});
            break;
        case AnchorPreset::TopRight:
            set({1, 1}, {1, 1}, {1, 1});
            break;
        case AnchorPreset::MiddleLeft:
            set({0, 0.5f}, {0, 0.5f}, {0, 0.5f});
            break;
        case AnchorPreset::Center:
            set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f});
            break;
        case AnchorPreset::MiddleRight:
            set({1, 0.5f}, {1, 0.5f}, {1, 0.5f});
            break;
        case AnchorPreset::BottomLeft:
            set({0, 0}, {0, 0}, {0, 0});
            break;
        case AnchorPreset::BottomCenter:
            set({0.5f, 0}, {0.5f, 0}, {0.5f, 0});
            break;
        case AnchorPreset::BottomRight:
            set({1, 0}, {1, 0}, {1, 0});
            break;
        case AnchorPreset::StretchAll:
            set({0, 0}, {1, 1}, {0.5f, 0.5f});
            sizeDelta = {0, 0};
            break;
        case AnchorPreset::StretchHorizontal:
            set({0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f});
            sizeDelta.x = 0;
            break;
        case AnchorPreset::StretchVertical:
            set({0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f});
            sizeDelta.y = 0;
            break;
        case AnchorPreset::TopStretch:
            set({0, 1}, {1, 1}, {0.5f, 1});
            sizeDelta.x = 0;
            break;
        case AnchorPreset::BottomStretch:
            set({0, 0}, {1, 0}, {0.5f, 0});
            sizeDelta.x = 0;
            break;
    }
}

// The anchors span part of the parent, sizeDelta is added to that span, and the pivot point is
// placed before stepping back to the corner. In a 400 by 200 parent at the origin, TopStretch with
// sizeDelta (0, 50) and anchoredPosition (0, -10) gives w 400, h 50 and pivot point (200, 190),
// hence the rectangle {0, 140, 400, 50}.
Rect RectTransform::RectIn(const Rect& parent) const {
    const float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    const float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    const float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

}  // namespace platform
