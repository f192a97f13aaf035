/*
 * Draws quads through OpenGL ES 2 (WebGL 1), collecting neighbours into one draw call while they
 * share a texture and a shader. Draw appends six vertices that carry all of the quad's shape data,
 * so quads of different size, radius or fill can share a batch. Flush sends the batch, and runs
 * when the texture, shader or clip changes and at the end of the frame. BeginFrame sets the
 * viewport and resets the counters, and EndFrame publishes them. A GL context must be current
 * before the device is constructed and whenever it is used.
 */
#include "platform/render/web/WebGlRenderDevice.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {

// pos(2) local(2) uv(2) colour(4) size(2) radius, pixelScale, radialAmount, radialStart, radialDir
constexpr int kFloatsPerVertex = 17;

// Positions arrive in pixels with y down, while GL's clip space runs -1..1 with y up. On a
// 200-wide viewport x 50 becomes -0.5, and y 0 becomes -1, negated to 1, the top edge. Both
// programs use this shader, so they read the same vertex layout.
const char* kVertexShader = R"(
attribute vec2 aPos; attribute vec2 aLocal; attribute vec2 aUv; attribute vec4 aColor;
attribute vec2 aSize; attribute vec2 aRadius; attribute vec3 aRadial;
uniform vec2 uViewport;
varying vec2 vLocal; varying vec2 vUv; varying vec4 vColor; varying vec2 vSize;
varying vec2 vRadius; varying vec3 vRadial;
void main() {
  vec2 ndc = aPos / uViewport * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
  vLocal = aLocal; vUv = aUv; vColor = aColor; vSize = aSize; vRadius = aRadius; vRadial = aRadial;
})";

// Most quads are plain: a cheaper shader for them keeps the fill rate of a software GL (SwiftShader)
// and of slow phones up.
const char* kPlainFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec2 vUv; varying vec4 vColor;
void main() { gl_FragColor = vColor * texture2D(uTex, vUv); })";

// Handles rounded corners and radial fills. For corners, n is the nearest point of the rectangle
// inset by r and d the distance to it; the edge fades over about one screen pixel, with coverage
// 0.5 where d equals r. For fills, the pixel's angle from the start is wrapped to 0..2pi and
// compared with the sweep: with start -1.57, amount 0.25 and clockwise, angle 0 gives 1.57, right
// at the end of the fill.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec2 vLocal; varying vec2 vUv; varying vec4 vColor; varying vec2 vSize;
varying vec2 vRadius; varying vec3 vRadial;
const float kTwoPi = 6.2831853;
void main() {
  float cov = 1.0;
  float r = vRadius.x;
  if (r > 0.0) {
    vec2 n = clamp(vLocal, vec2(r), vSize - vec2(r));
    float d = length(vLocal - n);
    if (d > 0.0) cov = clamp((r - d) * vRadius.y + 0.5, 0.0, 1.0);
  }
  if (vRadial.x < 1.0) {
    float ang = atan(vLocal.y - vSize.y * 0.5, vLocal.x - vSize.x * 0.5);
    float diff = (ang - vRadial.y) * vRadial.z;
    diff = mod(diff, kTwoPi);
    if (diff > vRadial.x * kTwoPi) discard;
  }
  vec4 c = vColor * texture2D(uTex, vUv);
  gl_FragColor = vec4(c.rgb, c.a * cov);
})";

unsigned Compile(unsigned type, const char* source) {
    const unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled so the message is a valid string even if GL writes nothing.
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("webgl: shader: ") + log);
    }
    return s;
}

// Leaves tex bound, so the parameter calls that follow an upload apply to it. With an empty pixel
// buffer GL gets null, which allocates the storage without filling it.
void Upload(unsigned tex, const Bitmap& b) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b.width, b.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 b.pixels.empty() ? nullptr : b.pixels.data());
}

}  // namespace

unsigned WebGlRenderDevice::MakeProgram(const char* fragment, int& viewport) {
    const unsigned program = glCreateProgram();
    const unsigned vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    const char* names[] = {"aPos", "aLocal", "aUv", "aColor", "aSize", "aRadius", "aRadial"};
    // Locations must be bound before linking to take effect. Fixing the same numbers in both
    // programs lets one set of attribute pointers serve either.
    for (unsigned i = 0; i < 7; ++i) glBindAttribLocation(program, i, names[i]);
    glLinkProgram(program);
    // GL only marks attached shaders for deletion and frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // glUniform1i writes to the program in use, so this one has to be current first.
    glUseProgram(program);
    viewport = glGetUniformLocation(program, "uViewport");
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    return program;
}

WebGlRenderDevice::WebGlRenderDevice() {
    program_ = MakeProgram(kFragmentShader, uViewport_);
    plainProgram_ = MakeProgram(kPlainFragmentShader, uPlainViewport_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Float counts in the order of the names in MakeProgram. They must add up to kFloatsPerVertex
    // (17) and match the order Draw writes: aRadial, for example, starts at float 14.
    const int sizes[] = {2, 2, 2, 4, 2, 2, 3};
    int offset = 0;
    for (unsigned i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        // Each pointer remembers the buffer bound now. Flush refills that same buffer, so the
        // pointers are set just once.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                              reinterpret_cast<const void*>(static_cast<intptr_t>(offset * sizeof(float))));
        offset += sizes[i];
    }
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: half-transparent over 1 gives
    // 0.5 + 0.5 = 1. With the colour factors it would fall to 0.75 and the page could show through
    // the canvas.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Quads without a texture sample this white pixel, which leaves their colour unchanged and
    // spares a separate shader.
    Bitmap white(1, 1);
    std::fill(white.pixels.begin(), white.pixels.end(), 255);
    glGenTextures(1, &white_);
    Upload(white_, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

WebGlRenderDevice::~WebGlRenderDevice() {
    for (unsigned t : textures_)
        if (t) glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &buffer_);
    glDeleteProgram(program_);
    glDeleteProgram(plainProgram_);
}

void WebGlRenderDevice::SetSize(int width, int height) {
    // At least 1, since the vertex shader and the overdraw figure divide by these.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void WebGlRenderDevice::BeginFrame(Color c) {
    drawCalls_ = quads_ = 0;
    area_ = 0;
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // Uniforms belong to a program, so each one gets the viewport. The plain program is left in
    // use, which is what batchShaped_ = false records; Draw relies on the two agreeing.
    glUseProgram(program_);
    glUniform2f(uViewport_, w, h);
    glUseProgram(plainProgram_);
    glUniform2f(uPlainViewport_, w, h);
    batchShaped_ = false;
}

void WebGlRenderDevice::Draw(const Quad& q) {
    if (q.width <= 0 || q.height <= 0 || q.color.a <= 0) return;
    if (q.radial && q.radial->amount <= 0) return;
    const float det = q.transform.Determinant();
    // A zero determinant squashes the quad to a line or point, and a non-finite one comes from
    // broken numbers; neither has an area to fill.
    if (det == 0 || !std::isfinite(det)) return;
    unsigned tex = white_;
    if (q.texture != 0) {
        if (q.texture > textures_.size() || textures_[q.texture - 1] == 0) return;
        tex = textures_[q.texture - 1];
    }
    const float radius = std::min(q.cornerRadius, std::min(q.width, q.height) * 0.5f);
    // Screen pixels per quad unit, which keeps the corner fade one pixel wide at any scale:
    // doubling both axes gives determinant 4 and scale 2.
    const float pixelScale = std::sqrt(std::fabs(det));
    const bool radial = q.radial && q.radial->amount < 1;
    const bool shaped = radius > 0 || radial;
    if (tex != batchTexture_ || shaped != batchShaped_) {
        // The vertices waiting belong to the old texture and program, so they are sent before
        // either changes.
        Flush();
        batchTexture_ = tex;
        if (shaped != batchShaped_) glUseProgram(shaped ? program_ : plainProgram_);
        batchShaped_ = shaped;
    }
    // Without a partial fill the amount is 1, which makes the shader skip its angle test for quads
    // that are only rounded.
    const float amount = radial ? q.radial->amount : 1.0f;
    const float start = radial ? q.radial->start : 0.0f;
    const float dir = radial && !q.radial->clockwise ? -1.0f : 1.0f;
    auto vertex = [&](float lx, float ly) {
        const Vec2 p = q.transform.Apply({lx, ly});
        const float u = q.uv.x + lx / q.width * q.uv.width, v = q.uv.y + ly / q.height * q.uv.height;
        const float f[kFloatsPerVertex] = {p.x,
                                           p.y,
                                           lx,
                                           ly,
                                           u,
                                           v,
                                           Clamp01(q.color.r),
                                           Clamp01(q.color.g),
                                           Clamp01(q.color.b),
                                           Clamp01(q.color.a),
                                           q.width,
                                           q.height,
                                           std::max(radius, 0.0f),
                                           pixelScale,
                                           amount,
                                           start,
                                           dir};
        vertices_.insert(vertices_.end(), f, f + kFloatsPerVertex);
    };
    ++quads_;
    // Area in screen pixels after the transform: a 100x50 quad doubled on both axes counts 20000.
    // Parts clipped or off screen count too.
    area_ += std::fabs(det) * q.width * q.height;
    // Two triangles sharing the diagonal from top right to bottom left. There is no index buffer,
    // so the shared corners are written twice.
    vertex(0, 0);
    vertex(q.width, 0);
    vertex(0, q.height);
    vertex(q.width, 0);
    vertex(q.width, q.height);
    vertex(0, q.height);
}

void WebGlRenderDevice::Flush() {
    // An empty batch costs no draw call, so callers may flush freely.
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
    vertices_.clear();
    ++drawCalls_;
}

void WebGlRenderDevice::SetClip(const std::optional<IntRect>& clip) {
    // The scissor applies when GL draws, not when a quad is queued, so waiting quads are drawn
    // under the old clip.
    Flush();
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // With height 600, a clip at y 100 and 50 high starts at row 450 from the bottom. A zero-sized
    // scissor is valid in GL and cuts everything, so an empty clip needs no special case.
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor counts rows from the bottom.
    glScissor(clip->x, height_ - clip->y - std::max(clip->height, 0), std::max(clip->width, 0),
              std::max(clip->height, 0));
}

void WebGlRenderDevice::EndFrame() {
    Flush();
    drawCallsLastFrame_ = drawCalls_;
    quadsLastFrame_ = quads_;
    // Total quad area over target area: 1.5 means pixels were covered one and a half times on
    // average.
    overdrawLastFrame_ = static_cast<float>(area_ / (static_cast<double>(width_) * height_));
}

TextureHandle WebGlRenderDevice::CreateTexture(const Bitmap& bitmap) {
    unsigned tex = 0;
    glGenTextures(1, &tex);
    Upload(tex, bitmap);
    // Any size: WebGL 1 samples non-power-of-two textures only when clamped and without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    batchTexture_ = 0;  // the binding moved
    // Handles are slot numbers plus one, so 0 stays free for no texture, and freed slots are
    // filled first.
    for (size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i] == 0) {
            textures_[i] = tex;
            return static_cast<TextureHandle>(i + 1);
        }
    textures_.push_back(tex);
    return static_cast<TextureHandle>(textures_.size());
}

// Unknown and freed handles are ignored. The GL texture object stays the same even when the size
// changes, so the handle, filters and clamping set in CreateTexture remain in force.
void WebGlRenderDevice::UpdateTexture(TextureHandle texture, const Bitmap& bitmap) {
    if (texture == 0 || texture > textures_.size() || textures_[texture - 1] == 0) return;
    if (batchTexture_ == textures_[texture - 1]) Flush();
    Upload(textures_[texture - 1], bitmap);
    batchTexture_ = 0;
}

void WebGlRenderDevice::DestroyTexture(TextureHandle texture) {
    if (texture == 0 || texture > textures_.size() || textures_[texture - 1] == 0) return;
    if (batchTexture_ == textures_[texture - 1]) Flush();
    glDeleteTextures(1, &textures_[texture - 1]);
    // Zero marks the slot as free for CreateTexture and makes later uses of the old handle do
    // nothing until then.
    textures_[texture - 1] = 0;
    batchTexture_ = 0;
}

bool WebGlRenderDevice::ReadPixels(Bitmap& out) {
    // The context keeps its drawing buffer (preserveDrawingBuffer), so the last frame is still there.
    out.Resize(width_, height_);
    std::vector<uint8_t> rows(out.pixels.size());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width_) * 4;
    // GL returns the bottom row first, while the bitmap starts at the top: with 3 rows, y 0 takes
    // row 2.
    for (int y = 0; y < height_; ++y) std::copy_n(&rows[(height_ - 1 - y) * stride], stride, out.At(0, y));
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return true;
}

}  // namespace platform
