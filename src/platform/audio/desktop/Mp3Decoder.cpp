/*
 * Decodes MP3 bytes from memory through mpg123's feed interface. A loop asks the library for
 * samples, hands it another piece of input when it runs dry and gathers the floats into one
 * vector, which becomes the clip. The rate and channel count come from the library's format
 * report, of which only one is accepted.
 */
#include "platform/audio/desktop/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>
#include <vector>

#include "platform/audio/AudioDecoders.h"

namespace platform {

namespace {

// Owns the decoder, so each early error return in Decode still closes and frees it.
struct Handle {
    mpg123_handle* h = nullptr;
    ~Handle() {
        if (h) {
            mpg123_close(h);
            mpg123_delete(h);
        }
    }
};

bool InitLibrary() {
    // Runs once, on the first call, and the result is kept: after a failed start each later Decode
    // fails too.
    static const bool ok = mpg123_init() == MPG123_OK;  // a no-op since 1.27, needed before
    return ok;
}

}  // namespace

bool Mp3Decoder::LooksLikeMp3(std::string_view b) { return AudioDecoders::LooksLikeMpeg(b); }

Expected<AudioClipPtr> Mp3Decoder::Decode(std::string_view bytes, std::string name) {
    if (!InitLibrary()) return MakeError("mpg123 failed to start");
    int err = 0;
    Handle d;
    d.h = mpg123_new(nullptr, &err);
    if (!d.h) return MakeError(std::string("mpg123: ") + mpg123_plain_strerror(err));
    mpg123_param(d.h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_param(d.h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT, 0.0);
    // Output float only, in the file's own rate and channel count.
    mpg123_format_none(d.h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(d.h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // With fed input the library can't find out the total length by itself.
    mpg123_set_filesize(d.h, static_cast<off_t>(bytes.size()));
    if (mpg123_open_feed(d.h) != MPG123_OK) return MakeError(std::string("mpg123: ") + mpg123_strerror(d.h));

    std::vector<float> pcm;
    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<unsigned char> out(64 * 1024);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t fed = 0;
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(d.h, out.data(), out.size(), &done);
        // Samples are taken before the status is looked at, because a read that ends by asking for
        // more input may still have delivered some.
        if (done > 0) {
            const size_t n = done / sizeof(float);
            // Checked before the insert, so a long file is refused before the vector outgrows the
            // limit.
            if (pcm.size() + n > AudioDecoders::kMaxSamples) return MakeError("MP3 too long");
            const auto* f = reinterpret_cast<const float*>(out.data());
            pcm.insert(pcm.end(), f, f + n);
        }
        if (r == MPG123_NEW_FORMAT) {
            // The rate is 0 until the first report, so a nonzero one means a second format, which
            // a single clip can't hold.
            if (rate != 0) return MakeError("MP3 changes format midway");
            mpg123_getformat(d.h, &rate, &channels, &encoding);
            continue;
        }
        if (r == MPG123_OK) continue;
        if (r == MPG123_NEED_MORE) {
            // Input goes in by pieces of at most 64 KiB: 150000 bytes are fed as 65536, 65536 and
            // 18928. A chunk of 0 means that all input is used up, which ends the loop normally.
            const size_t chunk = std::min<size_t>(64 * 1024, bytes.size() - fed);
            if (chunk == 0) break;
            if (mpg123_feed(d.h, in + fed, chunk) != MPG123_OK)
                return MakeError(std::string("mpg123: ") + mpg123_strerror(d.h));
            fed += chunk;
            continue;
        }
        if (r == MPG123_DONE) break;
        return MakeError(std::string("MP3 decode failed: ") + mpg123_strerror(d.h));
    }
    if (rate == 0 || channels == 0) return MakeError("no MP3 audio in " + name);
    if (pcm.empty()) return MakeError("MP3 has no frames: " + name);
    // Trims to whole frames: 7 stereo samples become 6.
    pcm.resize(pcm.size() - pcm.size() % static_cast<size_t>(channels));
    auto clip = AudioClip::Create(std::move(name), channels, static_cast<int>(rate), std::move(pcm));
    if (!clip) return MakeError("MP3 gave unusable audio");
    return clip;
}

}  // namespace platform
