#pragma once
// Decoded sound: interleaved float PCM in [-1, 1]. Immutable once made, shared between the game and
// the mixer thread through shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
public:
    // Fails (returns null) for no channels, a rate of 0 or a sample count that is not whole frames.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> interleaved);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Length in frames (one sample per channel).
    int64_t samples() const { return frames_; }
    float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }
    const float* data() const { return data_.data(); }
    const std::vector<float>& interleaved() const { return data_; }

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 48000;
    int64_t frames_ = 0;
    std::vector<float> data_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace platform
