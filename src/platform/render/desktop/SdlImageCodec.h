#pragma once
// PNG and JPEG through SDL2_image.
#include "platform/render/ImageCodec.h"

namespace platform {

class SdlImageCodec : public ImageCodec {
public:
    SdlImageCodec();
    ~SdlImageCodec() override;
    Expected<Bitmap> Decode(std::string_view bytes) override;
    Status SavePng(const Bitmap& bitmap, const std::string& path) override;
};

}  // namespace platform
