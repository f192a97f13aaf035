/*
 * Hands MP3 bytes to the browser's own decoder and keeps track of the results. DecodeAsync files a
 * request under a token, the script decodes it and calls tiles_mp3_decoded with that token, and
 * this builds the clip and calls Done. DecodeDecoded is the synchronous side: it finds a finished
 * clip by the hash of the same bytes, so it succeeds only after DecodeAsync has completed and
 * while someone still holds the clip.
 */
#include "platform/audio/web/BrowserMp3.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioDecoders.h"

namespace platform {
namespace {

struct Pending {
    std::string bytes;
    std::string name;
    int rate;
    BrowserMp3::Done done;
};
std::map<int, Pending> g_pending;
int g_nextToken = 1;
// Weak pointers, so this map does not keep clips in memory; once the last owner lets go, the file
// must be decoded again.
std::map<size_t, std::weak_ptr<AudioClip>> g_decoded;  // by the hash of the file's bytes

// clang-format off
EM_JS(void, DecodeInBrowser, (int token, const uint8_t* data, int size, int rate), {
    const bytes = HEAPU8.slice(data, data + size).buffer;
    const Ctx = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    const ctx = new Ctx(2, 1, rate);
    ctx.decodeAudioData(bytes).then(function(buf) {
        const frames = buf.length;
        // Eight bytes hold one stereo frame of floats. The receiving C++ function frees the block.
        const ptr = _malloc(frames * 8);
        // HEAPF32 is indexed in floats, so the byte address is divided by 4: 4096 becomes 1024.
        const out = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * 2);
        const l = buf.getChannelData(0);
        // Mono is copied to both sides; channels past the second are dropped.
        const r = buf.numberOfChannels > 1 ? buf.getChannelData(1) : l;
        for (let i = 0; i < frames; ++i) { out[2 * i] = l[i]; out[2 * i + 1] = r[i]; }
        Module['_tiles_mp3_decoded'](token, ptr, frames);
    }, function(err) {
        console.warn('mp3: the browser cannot decode it', err);
        Module['_tiles_mp3_decoded'](token, 0, 0);
    });
});
// clang-format on

bool LooksLikeMp3(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "ID3") return true;
    if (b.size() < 4) return false;
    const auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    // Without an ID3 tag, a frame header must start the data: eleven sync bits, then no reserved
    // layer, bitrate or sample rate value. FF FB 90 passes, while FF F1, as in AAC, fails on the
    // layer bits.
    return u(0) == 0xFF && (u(1) & 0xE0) == 0xE0 && (u(1) & 0x06) != 0 && (u(2) & 0xF0) != 0xF0 &&
           (u(2) & 0x0C) != 0x0C;
}

}  // namespace
}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void tiles_mp3_decoded(int token, float* interleaved, int frames) {
    using namespace platform;
    auto it = g_pending.find(token);
    if (it == g_pending.end()) {
        std::free(interleaved);
        return;
    }
    // Taken out of the map before done runs, so the callback can start another decode without
    // meeting this entry.
    Pending p = std::move(it->second);
    g_pending.erase(it);
    if (!interleaved) {
        p.done(MakeError(p.name + ": the browser cannot decode this MP3"));
        return;
    }
    std::vector<float> pcm(interleaved, interleaved + static_cast<size_t>(frames) * 2);
    std::free(interleaved);
    AudioClipPtr clip = AudioClip::Create(p.name, 2, p.rate, std::move(pcm));
    if (!clip) {
        p.done(MakeError(p.name + ": empty sound"));
        return;
    }
    // The standard gives a string and a string_view of equal content the same hash, which lets
    // DecodeDecoded look up with a view.
    g_decoded[std::hash<std::string>{}(p.bytes)] = clip;
    p.done(clip);
}

namespace platform {

void BrowserMp3::DecodeAsync(std::string bytes, std::string name, int sampleRate, Done done) {
    const int token = g_nextToken++;
    auto& p = g_pending[token] = Pending{std::move(bytes), std::move(name), sampleRate, std::move(done)};
    // The pointer comes from the stored entry because bytes has been moved from. The script copies
    // the data before this call returns.
    DecodeInBrowser(token, reinterpret_cast<const uint8_t*>(p.bytes.data()), static_cast<int>(p.bytes.size()),
                    sampleRate);
}

Expected<AudioClipPtr> BrowserMp3::DecodeDecoded(std::string_view bytes, std::string name) {
    auto it = g_decoded.find(std::hash<std::string_view>{}(bytes));
    if (it != g_decoded.end())
        if (AudioClipPtr clip = it->second.lock()) return clip;
    return MakeError(name + ": MP3 in the browser is decoded ahead (BrowserMp3::DecodeAsync)");
}

bool BrowserMp3::LooksLikeMp3(std::string_view bytes) { return platform::LooksLikeMp3(bytes); }

}  // namespace platform
