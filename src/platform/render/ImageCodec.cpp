#include "platform/render/ImageCodec.h"

namespace platform {
namespace {
ImageCodec* g_codec = nullptr;
}

ImageCodec* ImageCodec::Current() { return g_codec; }
void ImageCodec::SetCurrent(ImageCodec* codec) { g_codec = codec; }

}  // namespace platform
