#pragma once
// Decodes shipped or downloaded image files and writes PNG screenshots. The desktop build installs
// one over SDL2_image; a browser build would install its own.
#include <string>
#include <string_view>

#include "platform/core/Expected.h"
#include "platform/render/Bitmap.h"

namespace platform {

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    virtual Expected<Bitmap> Decode(std::string_view bytes) = 0;
    virtual Status SavePng(const Bitmap& bitmap, const std::string& path) = 0;

    // The installed codec, or null when the host installed none.
    static ImageCodec* Current();
    static void SetCurrent(ImageCodec* codec);
};

class RenderDevice;

// The device's last finished frame (see RenderDevice::KeepNextFrame) as a PNG file, through the
// installed codec: the one way a window, headless or not, becomes a screenshot.
Status SaveFramePng(RenderDevice& device, const std::string& path);

}  // namespace platform
