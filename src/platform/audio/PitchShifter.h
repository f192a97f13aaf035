#pragma once
// An effect that moves the key of a stereo stream by a ratio while keeping its tempo. Runs on the
// mixer thread: Process must not allocate or block once made.
#include <functional>
#include <memory>

namespace platform {

class PitchShifter {
public:
    virtual ~PitchShifter() = default;
    virtual void SetPitch(float ratio) = 0;
    // Interleaved stereo, in place; frames <= the block size it was made for. While the effect is
    // still filling up it gives silence.
    virtual void Process(float* inout, int frames) = 0;
    // Frames between a sound going in and coming out.
    virtual int latencyFrames() const = 0;

    using Factory = std::function<std::unique_ptr<PitchShifter>(int sampleRate, int maxBlock)>;
    // The desktop back end installs SoundTouch here; without a factory the stage passes sound through
    // unchanged.
    static void SetFactory(Factory factory);
    static std::unique_ptr<PitchShifter> Make(int sampleRate, int maxBlock);
};

}  // namespace platform
