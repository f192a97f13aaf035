/*
 * Every frame, centres the node on the camera's view and resizes the renderers collected once in
 * Start, so a moving or resized view stays covered.
 */
#include "gameplay/themes/CameraBackdrop.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

void CameraBackdrop::Start() { node()->GetComponentsInChildren(renderers_, true); }

void CameraBackdrop::LateUpdate() {
    platform::Camera* c = cam ? cam : platform::Camera::main();
    if (!c) return;
    const platform::Rect view = c->ViewRect();
    // Depth is kept; only x and y follow the camera.
    node()->SetPosition({view.x + view.width / 2, view.y + view.height / 2, node()->position().z});
    for (platform::SpriteRenderer* r : renderers_) {
        float w = view.width, h = view.height;
        if (r->sprite && r->sprite->pixelWidth() > 0 && r->sprite->pixelHeight() > 0) {
            const float aspect = r->sprite->pixelWidth() / r->sprite->pixelHeight();
            // A square picture in a 9 by 16 view becomes 16 by 16, overflowing at the sides.
            if (w / h > aspect)
                h = w / aspect;
            else
                w = h * aspect;
        }
        r->size = {w, h};
    }
}
