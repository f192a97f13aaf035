#pragma once
// The sound card through a PulseAudio server (or PipeWire's PulseAudio service), with libpulse's
// threaded main loop: float stereo at the mixer's rate, mixed when the server asks for more.
//
// The song clock follows the server's timing reports: how much of the stream the sink had played out
// (read from the stream, less the sink's own latency) at the moment the server wrote the report. One
// is asked for after every write. A request that waited for a busy core then says nothing wrong
// about what is being heard, as a callback's own time would.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/TripleBuffer.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace platform {

class PulseAudioDevice : public AudioDevice {
public:
    // `periodFrames`: how much the server asks for at a time; `queuedPeriods` of them wait in the
    // stream, so the main loop's thread may be that late less one period before the sink runs dry.
    explicit PulseAudioDevice(int periodFrames = 256, int queuedPeriods = 4)
        : periodFrames_(periodFrames), queuedPeriods_(queuedPeriods) {}
    ~PulseAudioDevice() override;
    PulseAudioDevice(const PulseAudioDevice&) = delete;
    PulseAudioDevice& operator=(const PulseAudioDevice&) = delete;

    // Fails (and leaves nothing running) when no server answers within a few seconds.
    Status Start(MixerCore& core) override;
    void Stop() override;
    std::string name() const override { return "pulse"; }
    // Once a frame: when the server has gone away, tries to reach it again every 2 s (each try
    // waits at most 0.25 s).
    void Advance(double seconds) override;

    // Reports reach the clock once per engine frame; a slow frame is not a stall.
    double callbackPeriod() const override { return 1.0 / 60.0; }
    // The reports already take off what lies between the stream and the listener.
    double outputLatency() const override { return 0; }
    bool reportsPlayedAt() const override { return true; }
    SongClock::Report PlayedAt() const override;
    // Times the server ran out of our sound.
    int underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    int64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
    // Whether the main loop's thread runs at a real-time priority (known after the first request).
    bool realtimeThread() const override { return realtime_.load(std::memory_order_relaxed); }

private:
    static void OnContextState(pa_context* c, void* self);
    static void OnStreamState(pa_stream* s, void* self);
    static void OnWrite(pa_stream* s, size_t bytes, void* self);
    static void OnUnderflow(pa_stream* s, void* self);
    static void OnTiming(pa_stream* s, int success, void* self);
    // Waits (main loop locked) until `ready` or `failed` holds or the deadline passes.
    template <typename Ready, typename Failed>
    bool WaitFor(Ready ready, Failed failed, double deadline);
    Status Connect(double timeout);
    void Release();

    int periodFrames_;
    int queuedPeriods_;
    int rate_ = 48000;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    MixerCore* core_ = nullptr;
    std::atomic<int64_t> framesMixed_{0};
    std::atomic<int> underruns_{0};
    std::atomic<bool> realtime_{false};
    std::atomic<bool> playing_{false};  // connected and not being stopped
    std::atomic<bool> lost_{false};     // the server went away while playing
    int64_t streamBase_ = 0;            // frames mixed before this connection's stream
    double lastTry_ = 0;                // main thread: the last try to reach the server again
    bool wantRealtime_ = true;
    bool priorityTried_ = false;  // main loop thread only
    bool timingAsked_ = false;    // main loop thread only
    mutable TripleBuffer<SongClock::Report> played_;
    mutable SongClock::Report lastPlayed_{-1, 0};  // reader only
};

}  // namespace platform
