#pragma once
// An image in memory: 8-bit RGBA, rows top to bottom, straight (not premultiplied) alpha.
#include <cstdint>
#include <vector>

namespace platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes: R, G, B, A

    Bitmap() = default;
    Bitmap(int w, int h) { Resize(w, h); }
    void Resize(int w, int h) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    }
    bool empty() const { return width == 0 || height == 0; }
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace platform
