#pragma once
// An image to draw: its pixels, the part of them the sprite shows, and how many pixels make one
// world unit. The texture is uploaded to the drawing device on first use.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class Sprite {
public:
    std::string name;
    Bitmap bitmap;
    Rect rect;  // pixels within the bitmap, top-left origin; the whole bitmap by default
    float pixelsPerUnit = 100;

    static std::shared_ptr<Sprite> FromBitmap(Bitmap bitmap, std::string name = {});

    float pixelWidth() const { return rect.width; }
    float pixelHeight() const { return rect.height; }
    // The shown part as texture coordinates.
    Rect uv() const;
    TextureHandle Texture(RenderDevice& device) { return texture_.Get(device, bitmap); }

private:
    DeviceTexture texture_;
};

}  // namespace platform
