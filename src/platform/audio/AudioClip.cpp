/*
 * Builds a sound clip from interleaved samples, taking the vector over, or gives null when the
 * numbers do not fit together.
 */
#include "platform/audio/AudioClip.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> interleaved) {
    // The channel test must come first, or the modulo would divide by zero.
    if (channels <= 0 || frequency <= 0 || interleaved.size() % static_cast<size_t>(channels) != 0)
        return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->frames_ = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels));
    clip->data_ = std::move(interleaved);
    return clip;
}

}  // namespace platform
