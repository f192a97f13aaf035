#pragma once
// What a drawing back end does: textured or coloured quads (any affine placement, tint with alpha,
// rounded corners, radial fill), a clip rectangle, and reading the frame back. Text reaches the device
// as textures made by the font engine, so a back end needs no text code of its own.
//
// Device space is pixels with the origin at the top-left corner and y going down.
#include <cstdint>
#include <optional>

#include "platform/core/Math.h"
#include "platform/render/Affine2.h"
#include "platform/render/Bitmap.h"

namespace platform {

using TextureHandle = uint32_t;  // 0: none

struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    IntRect Intersect(const IntRect& o) const;
    constexpr bool operator==(const IntRect&) const = default;
};

// A pie-shaped part of a quad kept from `start` (radians, measured in local space where x goes right
// and y goes down, so increasing angles turn clockwise on screen) over `amount` of a full turn.
struct RadialFill {
    float amount = 1;
    float start = 0;
    bool clockwise = true;
};

struct Quad {
    // Maps the local rectangle [0,width] x [0,height] (its (0,0) corner shows the texture's top-left)
    // into device pixels.
    Affine2 transform;
    float width = 1, height = 1;
    TextureHandle texture = 0;
    Rect uv{0, 0, 1, 1};     // part of the texture, in 0..1 with v going down
    Color color;             // multiplies the texture; the whole colour when there is no texture
    float cornerRadius = 0;  // local units; 0 for square corners
    std::optional<RadialFill> radial;
};

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void BeginFrame(Color clear) = 0;
    virtual void Draw(const Quad& quad) = 0;
    // Restricts drawing to a rectangle (device pixels), or lifts the restriction.
    virtual void SetClip(const std::optional<IntRect>& clip) = 0;
    virtual void EndFrame() = 0;

    virtual TextureHandle CreateTexture(const Bitmap& bitmap) = 0;
    virtual void UpdateTexture(TextureHandle texture, const Bitmap& bitmap) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    // The last finished frame, opaque RGBA. A device that keeps no copy of its frames keeps the
    // next one after KeepNextFrame.
    virtual bool ReadPixels(Bitmap& out) = 0;
    virtual void KeepNextFrame() {}

    // Textures live on one device; objects that outlive it find out through its serial.
    uint32_t serial() const { return serial_; }
    static RenderDevice* FromSerial(uint32_t serial);

private:
    uint32_t serial_;
};

// A texture uploaded on demand to whichever device draws it, freed with its owner.
class DeviceTexture {
public:
    DeviceTexture() = default;
    ~DeviceTexture() { Release(); }
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;

    // The handle on `device`, uploading `bitmap` if it is not there yet or `changed` is set.
    TextureHandle Get(RenderDevice& device, const Bitmap& bitmap, bool changed = false);
    void Release();

private:
    uint32_t serial_ = 0;
    TextureHandle handle_ = 0;
};

}  // namespace platform
