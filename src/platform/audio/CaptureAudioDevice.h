#pragma once
// A device without a sound card: it mixes in step with the engine's clock (or when told to) and keeps
// what it mixed in memory, to be read by tests or written as a WAV file. Its clock is the count of
// frames mixed, so results never depend on wall time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

class CaptureAudioDevice : public AudioDevice {
public:
    // followClock: mix the engine frame's share of frames in Advance. Off: only Mix() mixes.
    explicit CaptureAudioDevice(bool followClock = true, bool record = false);

    Status Start(MixerCore& core) override;
    void Stop() override;
    void Advance(double seconds) override;
    std::string name() const override { return "capture"; }
    bool mixesInStep() const override { return followClock_; }
    double FramesDue(double seconds) const override;
    double callbackPeriod() const override { return static_cast<double>(blockSize) / sampleRate_; }

    // Mixes this many frames now, in blocks of `blockSize` like a sound card would ask for them.
    void Mix(int64_t frames);
    int blockSize = 256;

    void SetFollowClock(bool on) { followClock_ = on; }
    void SetRecording(bool on) { record_ = on; }

    int64_t framesMixed() const { return framesMixed_; }
    // Interleaved stereo of everything mixed while recording.
    const std::vector<float>& captured() const { return captured_; }
    int64_t capturedFrames() const { return static_cast<int64_t>(captured_.size() / 2); }
    void ClearCaptured() { captured_.clear(); }
    Status SaveWav(const std::string& path) const;

private:
    MixerCore* core_ = nullptr;
    int sampleRate_ = 48000;
    bool followClock_;
    bool record_;
    double due_ = 0;  // frames owed to the clock, fractional
    int64_t framesMixed_ = 0;
    std::vector<float> block_;
    std::vector<float> captured_;
};

}  // namespace platform
