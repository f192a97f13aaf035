/*
 * Turns a UI image into one Quad for the device. Linear fills shrink the rectangle and its uv
 * together, so the sprite is cropped rather than squeezed, while a radial fill keeps the full quad
 * and passes the pie along with it.
 */
#include "platform/render/Image.h"

#include "platform/render/Sprite.h"
#include "platform/render/UiWalker.h"

namespace platform {
namespace {
constexpr float kPi = 3.14159265358979f;
}

void Image::DrawUi(RenderDevice& device, const UiElement& e) {
    Rect r = e.rect;
    Rect uv{0, 0, 1, 1};
    const bool textured = sprite && !sprite->bitmap.empty();
    if (textured) uv = sprite->uv();
    std::optional<RadialFill> radial;
    if (type == Type::Filled) {
        const float f = fillAmount_;
        if (f <= 0) return;
        switch (fillMethod) {
            case FillMethod::Horizontal: {
                // With width 200 and fill 0.25, cut is 150 and 50 units remain. Filling from the
                // right also moves x by 150 and uv.x by three quarters of its width.
                const float cut = r.width * (1 - f);
                if (fillOrigin == kOriginRight) {
                    r.x += cut;
                    uv.x += uv.width * (1 - f);
                }
                r.width -= cut;
                uv.width *= f;
                break;
            }
            case FillMethod::Vertical: {
                // Canvas y goes up, texture v goes down.
                const float cut = r.height * (1 - f);
                if (fillOrigin == kOriginTop) {
                    r.y += cut;
                } else {
                    // Filling from the bottom hides the sprite's top rows, so v must skip them,
                    // and must do so before uv.height is scaled.
                    uv.y += uv.height * (1 - f);
                }
                r.height -= cut;
                uv.height *= f;
                break;
            }
            case FillMethod::Radial360: {
                static constexpr float kStart[4] = {kPi / 2, 0, -kPi / 2, kPi};  // quad space has y down
                // Indexed by Origin360: bottom, right, top, left. The mask keeps any fillOrigin
                // within the four entries.
                radial = RadialFill{f, kStart[fillOrigin & 3], fillClockwise};
                break;
            }
        }
    }
    Quad q = e.QuadFor(r);
    q.color = drawColor();
    q.color.a *= e.alpha;
    q.uv = uv;
    q.radial = radial;
    q.cornerRadius = cornerRadius;
    if (textured) q.texture = sprite->Texture(device);
    device.Draw(q);
}

}  // namespace platform
