#pragma once
// The key-holding pitch stage over SoundTouch: pitch moves by the ratio, tempo stays. It hands out a
// full block every call once it has filled up, so its delay is constant while it runs.
#include <memory>

#include "platform/audio/PitchShifter.h"

namespace soundtouch {
class SoundTouch;
}

namespace platform {

class SoundTouchPitchShifter : public PitchShifter {
public:
    SoundTouchPitchShifter(int sampleRate, int maxBlock);
    ~SoundTouchPitchShifter() override;

    void SetPitch(float ratio) override;
    void Process(float* inout, int frames) override;
    int latencyFrames() const override { return latency_; }

private:
    int Calibrate(int sampleRate);

    std::unique_ptr<soundtouch::SoundTouch> st_;
    int maxBlock_;
    int primeLevel_;
    int latency_;
    bool primed_ = false;
};

}  // namespace platform
