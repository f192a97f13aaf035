/*
 * Decodes images from memory into RGBA bitmaps and writes bitmaps out as PNG files, using the stb
 * libraries.
 */
#include "platform/render/web/StbImageCodec.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>
#include <limits>

#include "platform/storage/File.h"

namespace platform {

Expected<Bitmap> StbImageCodec::Decode(std::string_view bytes) {
    // stb takes the length as an int, so a larger size must be refused before the cast.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return MakeError("image too large");
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n only receives the file's own channel
    // count.
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                        static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px) return MakeError(std::string("image: ") + stbi_failure_reason());
    Bitmap out(w, h);
    std::memcpy(out.pixels.data(), px, out.pixels.size());
    stbi_image_free(px);
    return out;
}

Status StbImageCodec::SavePng(const Bitmap& bitmap, const std::string& path) {
    int len = 0;
    unsigned char* png =
        stbi_write_png_to_mem(bitmap.pixels.data(), bitmap.width * 4, bitmap.width, bitmap.height, 4, &len);
    if (!png) return MakeError("cannot encode " + path);
    // The PNG is built whole in memory first, so an encoding failure never touches the file.
    Status st = File::WriteAtomic(
        path, std::string_view(reinterpret_cast<const char*>(png), static_cast<size_t>(len)));
    // stb allocated the buffer, so its own macro frees it, after the write has finished reading
    // it.
    STBIW_FREE(png);
    return st;
}

}  // namespace platform
