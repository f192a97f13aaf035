#pragma once
// The browser's sound through emscripten's OpenAL (WebAudio underneath). There is no audio thread:
// each engine frame mixes enough 1024-frame buffers to keep `queued` of them waiting, so a frame
// of 33 ms (30 fps) never lets the queue run dry. The page resumes the audio context on the first
// touch (browsers keep it suspended until then).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

class OpenAlAudioDevice : public AudioDevice {
public:
    static constexpr int kBufferFrames = 1024;
    explicit OpenAlAudioDevice(int queued = 10) : queued_(queued) {}
    ~OpenAlAudioDevice() override;

    Status Start(MixerCore& core) override;
    void Stop() override;
    void Advance(double seconds) override;
    std::string name() const override { return "openal"; }

    // Times the queue ran dry while the context was running.
    int underruns() const { return underruns_; }
    int64_t framesMixed() const { return framesMixed_; }

private:
    void Fill(unsigned buffer);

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
    int64_t framesMixed_ = 0;
};

}  // namespace platform
