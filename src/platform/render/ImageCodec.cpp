/*
 * Keeps a non-owning pointer to the installed codec and saves a device's captured frame through
 * it, returning an error when either the codec or the frame is lacking.
 */
#include "platform/render/ImageCodec.h"

#include "platform/render/RenderDevice.h"

namespace platform {
namespace {
ImageCodec* g_codec = nullptr;
}

ImageCodec* ImageCodec::Current() { return g_codec; }
void ImageCodec::SetCurrent(ImageCodec* codec) { g_codec = codec; }

Status SaveFramePng(RenderDevice& device, const std::string& path) {
    if (!g_codec) return MakeError("no image codec installed");
    Bitmap frame;
    if (!device.ReadPixels(frame)) return MakeError("no captured frame");
    return g_codec->SavePng(frame, path);
}

}  // namespace platform
