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

}  // namespace platform
