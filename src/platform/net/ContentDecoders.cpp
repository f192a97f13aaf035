/*
 * Holds one audio decoder per AudioType and a single texture decoder in process-wide statics, and
 * passes bytes on to whichever is installed. The setters fill or empty these slots; the decode
 * calls look a slot up and return an error when it is vacant. Nothing here locks, so a decoder
 * must not be replaced while another thread decodes.
 */
#include "platform/net/ContentDecoders.h"

#include <map>

namespace platform {
namespace {
std::map<AudioType, ContentDecoders::AudioDecoder>& AudioDecoders() {
    static std::map<AudioType, ContentDecoders::AudioDecoder> decoders;
    return decoders;
}
ContentDecoders::TextureDecoder& TextureDecoderSlot() {
    static ContentDecoders::TextureDecoder decoder;
    return decoder;
}
const char* AudioTypeName(AudioType type) {
    switch (type) {
        case AudioType::Wav:
            return "WAV";
        case AudioType::Mpeg:
            return "MPEG";
        case AudioType::OggVorbis:
            return "Ogg Vorbis";
        case AudioType::Unknown:
            break;
    }
    return "unknown";
}
}  // namespace

void ContentDecoders::SetAudioDecoder(AudioType type, AudioDecoder decoder) {
    // An empty function stored in the map would be found by DecodeAudio and throw when called, so
    // it is erased: an entry present means an entry that can be called.
    if (decoder)
        AudioDecoders()[type] = std::move(decoder);
    else
        AudioDecoders().erase(type);
}

void ContentDecoders::SetTextureDecoder(TextureDecoder decoder) { TextureDecoderSlot() = std::move(decoder); }

Expected<std::shared_ptr<AudioClip>> ContentDecoders::DecodeAudio(AudioType type, std::string_view bytes,
                                                                  const std::string& name) {
    auto it = AudioDecoders().find(type);
    if (it == AudioDecoders().end())
        return MakeError(std::string("no decoder for ") + AudioTypeName(type) + " audio");
    return it->second(bytes, name);
}

Expected<std::shared_ptr<Texture>> ContentDecoders::DecodeTexture(std::string_view bytes,
                                                                  const std::string& name) {
    if (!TextureDecoderSlot()) return MakeError("no image decoder");
    return TextureDecoderSlot()(bytes, name);
}

}  // namespace platform
