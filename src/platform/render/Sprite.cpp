/*
 * Builds sprites that show a whole bitmap, and turns a sprite's pixel rectangle into texture
 * coordinates.
 */
#include "platform/render/Sprite.h"

namespace platform {

std::shared_ptr<Sprite> Sprite::FromBitmap(Bitmap bitmap, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // Has to come before the move below, which may leave the bitmap without its size.
    s->rect = {0, 0, static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)};
    s->bitmap = std::move(bitmap);
    return s;
}

Rect Sprite::uv() const {
    if (bitmap.empty()) return {0, 0, 1, 1};
    const float w = static_cast<float>(bitmap.width), h = static_cast<float>(bitmap.height);
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace platform
