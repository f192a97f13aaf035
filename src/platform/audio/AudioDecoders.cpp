/*
 * Keeps a table of sound formats, each a sniffing function with its decoder, and hands bytes to
 * the first entry that accepts them. Decoding a file, and asynchronous decoding with no back end
 * installed, both end in DecodeBytes. The table and the async decoder share one mutex, which is
 * released before any decoder runs.
 */
#include "platform/audio/AudioDecoders.h"

#include <iterator>
#include <mutex>
#include <vector>

#include "platform/audio/WavCodec.h"
#include "platform/storage/File.h"

namespace platform {

namespace {

struct Entry {
    std::string kind;
    AudioDecoders::Sniff sniff;
    AudioDecoders::Decode decode;
};

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
// Built on the first call, so another file's static initializer can already register a decoder.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries{{"wav", &WavCodec::LooksLikeWav, [](std::string_view b, std::string n) {
                                           return WavCodec::Decode(b, std::move(n));
                                       }}};
    return entries;
}

AudioDecoders::AsyncDecode& Async() {
    static AudioDecoders::AsyncDecode decode;
    return decode;
}

}  // namespace

void AudioDecoders::SetAsyncDecoder(AsyncDecode decode) {
    std::lock_guard lock(Mutex());
    Async() = std::move(decode);
}

void AudioDecoders::DecodeBytesAsync(std::string bytes, std::string name, Done done) {
    // Copied under the lock and called outside it: the mutex is not recursive, so a callback that
    // came back into this class would otherwise deadlock.
    AsyncDecode decode;
    {
        std::lock_guard lock(Mutex());
        decode = Async();
    }
    if (decode) return decode(std::move(bytes), std::move(name), std::move(done));
    done(DecodeBytes(bytes, std::move(name)));
}

void AudioDecoders::Register(std::string kind, Sniff sniff, Decode decode) {
    std::lock_guard lock(Mutex());
    // A replaced kind keeps its place in the sniffing order; a new one is asked last.
    for (auto& e : Entries())
        if (e.kind == kind) {
            e.sniff = sniff;
            e.decode = std::move(decode);
            return;
        }
    Entries().push_back({std::move(kind), sniff, std::move(decode)});
}

bool AudioDecoders::LooksLikeMpeg(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "ID3") return true;
    // An MPEG audio frame header: 11 sync bits, a layer, a bitrate and a rate that are not reserved.
    if (b.size() < 4) return false;
    const auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    // FF FB 90 00 passes: FB has the sync bits and layer bits 02, and 90 gives bitrate 90 and rate
    // 0.
    return u(0) == 0xFF && (u(1) & 0xE0) == 0xE0 && (u(1) & 0x06) != 0 && (u(2) & 0xF0) != 0xF0 &&
           (u(2) & 0x0C) != 0x0C;
}

bool AudioDecoders::Recognizes(std::string_view bytes) {
    std::lock_guard lock(Mutex());
    for (auto& e : Entries())
        if (e.sniff(bytes)) return true;
    return false;
}

Expected<AudioClipPtr> AudioDecoders::DecodeBytes(std::string_view bytes, std::string name) {
    Decode decode;
    {
        std::lock_guard lock(Mutex());
        for (auto& e : Entries())
            if (e.sniff(bytes)) {
                decode = e.decode;
                break;
            }
    }
    if (!decode) return MakeError("unknown sound format: " + name);
    return decode(bytes, std::move(name));
}

Expected<AudioClipPtr> AudioDecoders::DecodeFile(const std::string& path) {
    auto bytes = File::ReadAll(path);
    if (!bytes) return MakeError(bytes.error());
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // "music/a.b.ogg" becomes "a.b", while ".ogg" keeps its name because its dot comes first.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return DecodeBytes(*bytes, std::move(name));
}

}  // namespace platform
