#pragma once
// PNG and JPEG decoding and PNG writing through stb_image, for builds without SDL2_image.
#include "platform/render/ImageCodec.h"

namespace platform {

class StbImageCodec : public ImageCodec {
public:
    Expected<Bitmap> Decode(std::string_view bytes) override;
    Status SavePng(const Bitmap& bitmap, const std::string& path) override;
};

}  // namespace platform
