/*
 * Converts between WAV bytes in memory and interleaved float samples. Decode walks the chunks to
 * find the format and the sound data, checks the header's values before it allocates anything,
 * then scales each sample to a float of about -1 to 1. Encode writes a fixed 44-byte header
 * followed by the samples. The small helpers read and write little-endian numbers byte by byte, so
 * header fields need no alignment.
 */
#include "platform/audio/WavCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

uint32_t U32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened to unsigned first; shifted as a plain int, a value of 128 or more
    // would run into the sign bit.
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t U16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A clip longer than this is refused rather than allocated (about 40 minutes of stereo at 48 kHz).
constexpr uint64_t kMaxSamples = 256ull * 1024 * 1024;

}  // namespace

bool WavCodec::LooksLikeWav(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
}

Expected<AudioClipPtr> WavCodec::Decode(std::string_view bytes, std::string name) {
    if (!LooksLikeWav(bytes)) return MakeError("not a RIFF/WAVE file");
    const char* base = bytes.data();
    size_t pos = 12;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    std::string_view data;
    bool haveData = false;
    // Each turn needs a whole 8-byte chunk header; fewer bytes left over at the end are ignored.
    while (pos + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(pos, 4);
        const uint32_t size = U32(base + pos + 4);
        const size_t body = pos + 8;
        // A last chunk that claims more than the file holds is read as far as it goes (streams
        // written without a final size do that); any other chunk must fit.
        const size_t avail = bytes.size() - body;
        const size_t len = std::min<size_t>(size, avail);
        if (id == "fmt ") {
            if (len < 16) return MakeError("fmt chunk too short");
            format = U16(base + body);
            channels = U16(base + body + 2);
            rate = U32(base + body + 4);
            bits = U16(base + body + 14);
            if (format == kFormatExtensible) {
                if (len < 26) return MakeError("extensible fmt chunk too short");
                // An extensible header keeps the real format code in the first two bytes of its
                // sub-format field, 24 bytes into the chunk.
                format = U16(base + body + 24);
            }
            haveFmt = true;
        } else if (id == "data") {
            data = bytes.substr(body, len);
            haveData = true;
            // The walk ends at the first data chunk, so a fmt chunk has to come before it.
            break;
        }
        if (size > avail) break;
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a body at 20
        // with size 7 puts the next chunk at 28.
        pos = body + size + (size & 1);
    }
    if (!haveFmt) return MakeError("no fmt chunk");
    if (!haveData) return MakeError("no data chunk");
    if (channels == 0 || channels > 16)
        return MakeError("unsupported channel count " + std::to_string(channels));
    if (rate == 0 || rate > 768000) return MakeError("unsupported sample rate " + std::to_string(rate));
    const bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat)
        return MakeError("unsupported sample format " + std::to_string(format));
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return MakeError("unsupported bits per sample " + std::to_string(bits));
    const size_t bytesPerSample = bits / 8;
    const size_t frameBytes = bytesPerSample * channels;
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames. The
    // checks above keep frameBytes from being 0.
    const size_t frames = data.size() / frameBytes;
    if (frames * channels > kMaxSamples) return MakeError("file too long");
    std::vector<float> out(frames * channels);
    const char* p = data.data();
    for (size_t i = 0; i < out.size(); ++i, p += bytesPerSample) {
        float v;
        if (isFloat) {
            if (bits == 32) {
                float f;
                // Copied rather than read through a float pointer, since the data may start at an
                // address not aligned for it.
                std::memcpy(&f, p, 4);
                v = f;
            } else {
                double d;
                std::memcpy(&d, p, 8);
                v = static_cast<float>(d);
            }
            // A NaN or infinity becomes silence, so it can't spread through later mixing.
            if (!std::isfinite(v)) v = 0;
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            v = (static_cast<unsigned char>(*p) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(U16(p)) / 32768.0f;
        } else if (bits == 24) {
            // Shifting up by 8 moves the sample's sign bit to bit 31, and the signed shift back
            // down copies it into the top byte: 0xFFFFFF becomes 0xFFFFFF00, then -1.
            const int32_t s =
                static_cast<int32_t>(
                    (U16(p) | (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16)) << 8) >>
                8;
            v = s / 8388608.0f;
        } else {
            // Divided as a double because a float can't hold all 32-bit integers exactly; the
            // value is then rounded only once, on the way to float.
            v = static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
        }
        out[i] = v;
    }
    return AudioClip::Create(std::move(name), channels, static_cast<int>(rate), std::move(out));
}

std::string WavCodec::Encode(const float* samples, int64_t frames, int channels, int frequency,
                             WavSampleFormat format) {
    const bool isFloat = format == WavSampleFormat::Float32;
    const uint16_t bits = isFloat ? 32 : 16;
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * (bits / 8));
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header, hence 36 and not 44.
    PutU32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    PutU32(s, 16);
    PutU16(s, isFloat ? kFormatFloat : kFormatPcm);
    PutU16(s, static_cast<uint16_t>(channels));
    PutU32(s, static_cast<uint32_t>(frequency));
    PutU32(s, static_cast<uint32_t>(frequency * channels * (bits / 8)));
    PutU16(s, static_cast<uint16_t>(channels * (bits / 8)));
    PutU16(s, bits);
    s += "data";
    PutU32(s, dataBytes);
    const int64_t n = frames * channels;
    for (int64_t i = 0; i < n; ++i) {
        // Must come before the clamp, which lets a NaN through to lrint, where the result would be
        // unspecified.
        const float v = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        if (isFloat) {
            char b[4];
            std::memcpy(b, &v, 4);
            s.append(b, 4);
        } else {
            const float c = std::clamp(v, -1.0f, 1.0f);
            // Scaling by 32767 keeps +1 within 16 bits. Decode divides by 32768, so a full-scale
            // 1.0 reads back as about 0.99997.
            PutU16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
        }
    }
    return s;
}

}  // namespace platform
