/*
 * Tracks live devices by serial number so that a DeviceTexture can outlive the device holding its
 * texture. Get uploads on demand and moves the texture when another device asks for it, while
 * Release looks the old device up before freeing anything on it.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {
std::vector<RenderDevice*>& LiveDevices() {
    static std::vector<RenderDevice*> devices;
    return devices;
}
// Starts at 1 because a DeviceTexture uses serial 0 for no device.
uint32_t g_nextSerial = 1;
}  // namespace

IntRect IntRect::Intersect(const IntRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    // Rectangles that do not overlap give a zero size, never a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

RenderDevice::RenderDevice() : serial_(g_nextSerial++) { LiveDevices().push_back(this); }

RenderDevice::~RenderDevice() { std::erase(LiveDevices(), this); }

RenderDevice* RenderDevice::FromSerial(uint32_t serial) {
    for (RenderDevice* d : LiveDevices())
        if (d->serial_ == serial) return d;
    return nullptr;
}

TextureHandle DeviceTexture::Get(RenderDevice& device, const Bitmap& bitmap, bool changed) {
    if (bitmap.empty()) {
        Release();
        return 0;
    }
    // Handles mean something only on their own device, so a change of device frees the old texture
    // and uploads afresh.
    if (serial_ != device.serial()) {
        Release();
        serial_ = device.serial();
        handle_ = device.CreateTexture(bitmap);
    } else if (changed || handle_ == 0) {
        if (handle_ == 0)
            handle_ = device.CreateTexture(bitmap);
        else
            device.UpdateTexture(handle_, bitmap);
    }
    return handle_;
}

void DeviceTexture::Release() {
    if (handle_ != 0)
        if (RenderDevice* d = RenderDevice::FromSerial(serial_)) d->DestroyTexture(handle_);
    handle_ = 0;
    serial_ = 0;
}

}  // namespace platform
