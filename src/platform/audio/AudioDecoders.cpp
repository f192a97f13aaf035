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
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries{{"wav", &WavCodec::LooksLikeWav, [](std::string_view b, std::string n) {
                                           return WavCodec::Decode(b, std::move(n));
                                       }}};
    return entries;
}

}  // namespace

void AudioDecoders::Register(std::string kind, Sniff sniff, Decode decode) {
    std::lock_guard lock(Mutex());
    for (auto& e : Entries())
        if (e.kind == kind) {
            e.sniff = sniff;
            e.decode = std::move(decode);
            return;
        }
    Entries().push_back({std::move(kind), sniff, std::move(decode)});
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
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return DecodeBytes(*bytes, std::move(name));
}

}  // namespace platform
