/*
 * Value type that composes, applies and inverts the maps by which cameras and canvases turn their
 * units into screen pixels and back. A default one is the identity.
 */
#pragma once
// A 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#include <cmath>

#include "platform/core/Math.h"

namespace platform {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in a y-up space.
    static Affine2 Rotate(float degrees) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // this ∘ o: applies o first.
    Affine2 operator*(const Affine2& o) const {
        // Translate(10, 0) * Scale(2, 2) sends (1, 1) to (12, 2): the offset is added after the
        // scaling and stays unscaled.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    float Determinant() const { return a * d - b * c; }
    Affine2 Inverse() const {
        const float det = Determinant();
        // A map that flattens the plane has no inverse; the all-zero result sends every point to
        // the origin instead of dividing by zero.
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        const float id = 1.0f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    bool AxisAligned() const { return b == 0 && c == 0; }
};

}  // namespace platform
