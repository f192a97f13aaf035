#pragma once
// The browser's sound through emscripten's OpenAL (WebAudio underneath). There is no audio thread:
// each engine frame mixes enough 1024-frame buffers to keep `queued` of them waiting (8 = 171 ms,
// so frames of 33 ms and the odd stall never let it run dry). Each time it does run dry the queue
// grows by two buffers, up to 16: a slow device trades latency for unbroken sound. The page resumes the audio
// context on the first touch (browsers keep it suspended until then).
//
// Mixing runs that far ahead of what is heard, so the song clock follows the source's played position
// (frames unqueued + the offset into the queue) and the audio context's own output latency.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

class OpenAlAudioDevice : public AudioDevice {
public:
    static constexpr int kBufferFrames = 1024;
    static constexpr int kMaxQueued = 16;
    explicit OpenAlAudioDevice(int queued = 8) : queued_(queued) {}
    ~OpenAlAudioDevice() override;

    Status Start(MixerCore& core) override;
    void Stop() override;
    void Advance(double seconds) override;
    std::string name() const override { return "openal"; }
    int64_t framesPlayed() const override;
    // The position moves as WebAudio renders, read once per engine frame.
    double callbackPeriod() const override { return static_cast<double>(kBufferFrames) / 48000.0; }
    // What the audio context adds after the source (base and output latency, where the browser
    // tells them), read once per Advance.
    double outputLatency() const override { return contextLatency_; }

    // Times the queue ran dry while the context was running.
    int underruns() const override { return underruns_; }
    int64_t framesMixed() const { return framesMixed_; }
    int queuedBuffers() const { return queued_; }

private:
    void Fill(unsigned buffer);
    void Grow(int buffers);

    int queued_;
    void* device_ = nullptr;
    void* context_ = nullptr;
    unsigned source_ = 0;
    std::vector<unsigned> buffers_;
    std::vector<float> mix_;
    std::vector<int16_t> pcm16_;
    bool float32_ = false;
    MixerCore* core_ = nullptr;
    int underruns_ = 0;
    double lastAdvanceMs_ = 0;
    int64_t framesMixed_ = 0;
    int64_t framesUnqueued_ = 0;  // frames of buffers played and taken off the queue
    double contextLatency_ = 0;
};

}  // namespace platform
