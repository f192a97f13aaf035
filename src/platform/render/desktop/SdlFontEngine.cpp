/*
 * Measures and draws text with SDL_ttf, taking for each character the first face that has it. The
 * public calls get their faces from Faces, which caches a list per font, size and style and fills
 * it through Open, the cache of font handles. MeasureRun and DrawRun both cut the text with Split,
 * so they agree on which face each character uses. They share segments_ and scratch_, so calls on
 * one engine must not overlap.
 */
#include "platform/render/desktop/SdlFontEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace platform {

SdlFontEngine::SdlFontEngine() {
    ok_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ok_) Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
}

SdlFontEngine::~SdlFontEngine() {
    // Fonts have to be closed before TTF_Quit. Null entries are files that failed to open.
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(f);
    if (ok_) TTF_Quit();
}

// A failure is cached as null too, so a missing file is logged once per size and style and not
// tried again.
TTF_Font* SdlFontEngine::Open(const std::string& file, int pixelSize, int ttfStyle) {
    auto key = std::make_tuple(file, pixelSize, ttfStyle);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = ok_ ? TTF_OpenFont(file.c_str(), pixelSize) : nullptr;
    if (!f)
        Log::Warning("SDL_ttf: cannot open " + file + ": " + TTF_GetError());
    else
        TTF_SetFontStyle(f, ttfStyle);
    open_[key] = f;
    return f;
}

const std::vector<TTF_Font*>& SdlFontEngine::Faces(const Font& font, int pixelSize, int style) {
    // Keyed by the files, not the Font object, so a freed font's address cannot alias another.
    std::string id = font.FileForStyle(style);
    for (const std::string& f : font.files) id += "|" + f;
    auto key = std::make_tuple(std::move(id), pixelSize, style);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    std::vector<TTF_Font*> faces;
    const std::string& own = font.FileForStyle(style);
    if (style != kFontNormal && !own.empty()) {
        // This file already has the style drawn in, so it is opened plain. Once it is in the list,
        // the faces added below get no made-up style either.
        if (TTF_Font* f = Open(own, pixelSize, TTF_STYLE_NORMAL)) faces.push_back(f);
    }
    // Without an own file the engine makes the style up.
    const int synth = (faces.empty() && (style & kFontBold) ? TTF_STYLE_BOLD : 0) |
                      (faces.empty() && (style & kFontItalic) ? TTF_STYLE_ITALIC : 0);
    for (const std::string& file : font.files)
        if (TTF_Font* f = Open(file, pixelSize, synth)) faces.push_back(f);
    // Map entries do not move when others are added, so the returned reference and the cached
    // lists stay valid.
    return faces_[key] = std::move(faces);
}

// Leaves segments_ empty when no face could be opened; MeasureRun then returns 0 and DrawRun draws
// nothing.
void SdlFontEngine::Split(const Font& font, int pixelSize, int style, std::string_view s) {
    segments_.clear();
    const auto& faces = Faces(font, pixelSize, style);
    if (faces.empty()) return;
    for (size_t i = 0; i < s.size();) {
        size_t next = i;
        char32_t cp;
        if (!Utf8::Next(s, next, cp)) cp = 0xFFFD;  // a stray byte is drawn as the replacement mark
        const size_t len = next - i;
        // If no face has the character, the first one draws its missing-glyph mark.
        TTF_Font* face = faces.front();
        for (TTF_Font* f : faces)
            if (TTF_GlyphIsProvided32(f, cp)) {
                face = f;
                break;
            }
        // Neighbours with the same face are joined: two Latin letters, two that need a fallback
        // face and one more Latin letter make three segments.
        if (!segments_.empty() && segments_.back().face == face)
            segments_.back().length += len;
        else
            segments_.push_back({face, i, len});
        i += len;
    }
}

// Only the first face counts, so fallback faces do not change the line height. SDL_ttf gives the
// descent as a negative number, hence the sign change.
FontMetrics SdlFontEngine::Metrics(const Font& font, int pixelSize, int style) {
    const auto& faces = Faces(font, pixelSize, style);
    if (faces.empty()) return {};
    TTF_Font* f = faces.front();
    return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)),
            static_cast<float>(TTF_FontLineSkip(f))};
}

float SdlFontEngine::MeasureRun(const Font& font, int pixelSize, int style, std::string_view utf8) {
    Split(font, pixelSize, style, utf8);
    float w = 0;
    for (const Segment& seg : segments_) {
        // SDL_ttf wants a terminated string, which a slice of a string_view is not.
        scratch_.assign(utf8.substr(seg.begin, seg.length));
        int sw = 0, sh = 0;
        if (TTF_SizeUTF8(seg.face, scratch_.c_str(), &sw, &sh) == 0) w += static_cast<float>(sw);
    }
    return w;
}

void SdlFontEngine::DrawRun(const Font& font, int pixelSize, int style, std::string_view utf8,
                            const uint8_t rgba[4], Bitmap& target, int x, int y) {
    Split(font, pixelSize, style, utf8);
    if (segments_.empty()) return;
    // Line the fallback faces up on the main face's baseline.
    const int mainAscent = TTF_FontAscent(Faces(font, pixelSize, style).front());
    int penX = x;
    const SDL_Color white{255, 255, 255, 255};
    for (const Segment& seg : segments_) {
        scratch_.assign(utf8.substr(seg.begin, seg.length));
        // Only the alpha of this white rendering is used; the colour comes from rgba below.
        SDL_Surface* s = TTF_RenderUTF8_Blended(seg.face, scratch_.c_str(), white);
        if (!s) continue;
        // RGBA32 means bytes in the order R, G, B, A on any machine, so the alpha is at offset 3.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!conv) continue;
        // With y = 1, a main ascent of 38 and a fallback ascent of 35, top is 4 and both baselines
        // fall on row 39.
        const int top = y + mainAscent - TTF_FontAscent(seg.face);
        SDL_LockSurface(conv);
        for (int row = 0; row < conv->h; ++row) {
            const int ty = top + row;
            if (ty < 0 || ty >= target.height) continue;
            const uint8_t* src = static_cast<const uint8_t*>(conv->pixels) + row * conv->pitch;
            for (int col = 0; col < conv->w; ++col) {
                const int tx = penX + col;
                if (tx < 0 || tx >= target.width) continue;
                const float sa = src[col * 4 + 3] / 255.0f * (rgba[3] / 255.0f);
                if (sa <= 0) continue;
                uint8_t* d = target.At(tx, ty);
                const float da = d[3] / 255.0f;
                // Source-over blending with colours not premultiplied, hence the division by oa.
                // Half-opaque over half-opaque gives 0.75. oa cannot be 0 here because sa is above
                // 0.
                const float oa = sa + da * (1 - sa);
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<uint8_t>((rgba[k] * sa + d[k] * da * (1 - sa)) / oa + 0.5f);
                d[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
            }
        }
        SDL_UnlockSurface(conv);
        // The pen moves by the measured width, not the surface's, to stay in step with MeasureRun.
        int sw = 0, sh = 0;
        TTF_SizeUTF8(seg.face, scratch_.c_str(), &sw, &sh);
        penX += sw;
        SDL_FreeSurface(conv);
    }
}

}  // namespace platform
