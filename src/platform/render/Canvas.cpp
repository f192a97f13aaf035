/*
 * Derives one uniform scale from the window and reference sizes, then the canvas size and the
 * mapping to pixels from it.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Screen.h"

namespace platform {

float Canvas::Scale(int w, int h) const {
    const float sx = w / std::max(1.0f, referenceResolution.x),
                sy = h / std::max(1.0f, referenceResolution.y);
    if (scaleMode == ScaleMode::Letterbox || scaleMode == ScaleMode::Expand) return std::min(sx, sy);
    // Blend in log space so 0.5 treats widening and narrowing alike.
    const float t = Clamp01(matchWidthOrHeight);
    // With sx 2 and sy 0.5 the logs are 1 and -1, so the middle gives scale 1, where a plain
    // average gives 1.25.
    return std::pow(2.0f, Lerp(std::log2(sx), std::log2(sy), t));
}

Vec2 Canvas::Size(int w, int h) const {
    if (scaleMode == ScaleMode::Letterbox) return referenceResolution;
    const float s = Scale(w, h);
    return {w / s, h / s};
}

Affine2 Canvas::CanvasToScreen(int w, int h) const {
    const float s = Scale(w, h);
    const Vec2 size = Size(w, h);
    // Only Letterbox leaves bars: 1080 x 1920 in a 1080 x 2120 window has scale 1 and oy 100, so
    // the canvas origin lands at y 2020.
    const float ox = (w - size.x * s) * 0.5f, oy = (h - size.y * s) * 0.5f;
    return Affine2::Translate(ox, oy + size.y * s) * Affine2::Scale(s, -s);
}

float Canvas::scale() const { return Scale(Screen::width, Screen::height); }
Vec2 Canvas::size() const { return Size(Screen::width, Screen::height); }
Vec2 Canvas::ScreenToCanvasPoint(Vec2 screen) const {
    return CanvasToScreen(Screen::width, Screen::height).Inverse().Apply(screen);
}

}  // namespace platform
