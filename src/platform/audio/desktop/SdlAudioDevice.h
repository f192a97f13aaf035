#pragma once
// The sound card through SDL2: float stereo at the mixer's rate, the mixer pulled from SDL's audio
// thread. When no card can be opened it falls back to SDL's "dummy" driver (silent, same timing), so
// a machine without sound still runs. SDL_AUDIODRIVER picks the driver ("disk" writes raw float
// stereo to SDL_DISKAUDIOFILE).
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

class SdlAudioDevice : public AudioDevice {
public:
    explicit SdlAudioDevice(int bufferFrames = 256) : bufferFrames_(bufferFrames) {}
    ~SdlAudioDevice() override;

    Status Start(MixerCore& core) override;
    void Stop() override;
    std::string name() const override { return "sdl:" + driver_; }

    double callbackPeriod() const override { return static_cast<double>(obtainedFrames_) / rate_; }
    double outputLatency() const override;

    // Callbacks that came more than two buffers after the one before: the card had run dry.
    int underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    const std::string& driver() const { return driver_; }
    // Frames the audio thread has mixed (any thread).
    int64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
    // Whether the audio thread runs at a real-time priority (known after the first callback).
    bool realtimeThread() const override { return realtime_.load(std::memory_order_relaxed); }

private:
    static void Callback(void* self, unsigned char* stream, int len);

    int bufferFrames_;
    int obtainedFrames_ = 256;
    int rate_ = 48000;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
    std::string driver_;
    MixerCore* core_ = nullptr;
    std::atomic<int64_t> framesMixed_{0};
    std::atomic<int> underruns_{0};
    std::atomic<bool> realtime_{false};
    bool wantRealtime_ = true;
    double lastCallback_ = 0;     // audio thread only
    bool priorityTried_ = false;  // audio thread only
};

}  // namespace platform
