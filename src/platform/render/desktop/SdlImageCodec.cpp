/*
 * Decodes images held in memory into RGBA bitmaps and writes bitmaps out as PNG files, with an SDL
 * surface as the go-between. Both directions work row by row, because a surface's pitch may be
 * larger than the bytes its pixels need. Failures are returned as errors rather than logged.
 */
#include "platform/render/desktop/SdlImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace platform {

SdlImageCodec::SdlImageCodec() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
SdlImageCodec::~SdlImageCodec() { IMG_Quit(); }

Expected<Bitmap> SdlImageCodec::Decode(std::string_view bytes) {
    if (bytes.empty()) return MakeError("empty image file");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return MakeError(SDL_GetError());
    // The 1 makes SDL_image close rw whether or not loading succeeds. rw reads straight from
    // bytes, which must stay alive until then.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return MakeError(IMG_GetError());
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return MakeError(SDL_GetError());
    Bitmap out(conv->w, conv->h);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(out.At(0, y), static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return out;
}

Status SdlImageCodec::SavePng(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.empty()) return MakeError("empty image");
    // Screenshots are saved without alpha: viewers show a transparent frame as a checkerboard.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, bitmap.width, bitmap.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return MakeError(SDL_GetError());
    SDL_LockSurface(s);
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows may be padded: five RGB pixels take 15 bytes, but the pitch can be 16.
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        const uint8_t* src = bitmap.At(0, y);
        for (int x = 0; x < bitmap.width; ++x) {
            // The alpha is dropped, not blended in, so a transparent pixel keeps its stored
            // colour.
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    SDL_UnlockSurface(s);
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return MakeError("cannot write " + path + ": " + IMG_GetError());
    return Status::Ok();
}

}  // namespace platform
