#pragma once
// Turns a finished request's bytes into engine objects. The audio code registers its decoders (MP3,
// WAV, ...) and the render code its image loader; web requests only call through here, so the
// network layer depends on neither.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Expected.h"
#include "platform/net/HttpRequest.h"

namespace platform {

class ContentDecoders {
public:
    // `name` is a label for the result and for log lines (the request's URL).
    using AudioDecoder =
        std::function<Expected<std::shared_ptr<AudioClip>>(std::string_view bytes, const std::string& name)>;
    using TextureDecoder =
        std::function<Expected<std::shared_ptr<Texture>>(std::string_view bytes, const std::string& name)>;

    // An empty function removes the decoder.
    static void SetAudioDecoder(AudioType type, AudioDecoder decoder);
    static void SetTextureDecoder(TextureDecoder decoder);

    static Expected<std::shared_ptr<AudioClip>> DecodeAudio(AudioType type, std::string_view bytes,
                                                            const std::string& name);
    static Expected<std::shared_ptr<Texture>> DecodeTexture(std::string_view bytes, const std::string& name);
};

}  // namespace platform
