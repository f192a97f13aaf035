#include "platform/audio/desktop/PulseAudioDevice.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/MixerCore.h"
#include "platform/audio/desktop/RealtimeThread.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

constexpr double kConnectSeconds = 3.0;     // a server that has not answered by then is not there
constexpr double kReconnectSeconds = 0.25;  // while the game runs, a frame waits no longer
constexpr double kRetrySeconds = 2.0;
constexpr size_t kFrameBytes = sizeof(float) * MixerCore::kChannels;

struct Deadline {
    pa_threaded_mainloop* loop;
    bool passed = false;
};

void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
    auto* d = static_cast<Deadline*>(user);
    d->passed = true;
    pa_threaded_mainloop_signal(d->loop, 0);
}

std::string ContextError(pa_context* c, const char* what) {
    return std::string("audio: ") + what + ": " + pa_strerror(c ? pa_context_errno(c) : PA_ERR_UNKNOWN);
}

}  // namespace

PulseAudioDevice::~PulseAudioDevice() { Stop(); }

void PulseAudioDevice::OnContextState(pa_context* c, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)) && self->playing_.load()) self->lost_.store(true);
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseAudioDevice::OnStreamState(pa_stream* s, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)) && self->playing_.load()) self->lost_.store(true);
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseAudioDevice::OnUnderflow(pa_stream*, void* user) {
    static_cast<PulseAudioDevice*>(user)->underruns_.fetch_add(1, std::memory_order_relaxed);
}

void PulseAudioDevice::OnWrite(pa_stream* s, size_t bytes, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    if (!self->priorityTried_) {
        self->priorityTried_ = true;
        if (self->wantRealtime_)
            self->realtime_.store(RaiseThisThreadToRealtime(), std::memory_order_relaxed);
    }
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        size_t n = bytes;
        if (pa_stream_begin_write(s, &data, &n) < 0 || !data || n < kFrameBytes) return;
        const int frames = static_cast<int>(std::min(n, bytes) / kFrameBytes);
        self->core_->Render(static_cast<float*>(data), frames);
        const size_t written = static_cast<size_t>(frames) * kFrameBytes;
        if (pa_stream_write(s, data, written, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        self->framesMixed_.fetch_add(frames, std::memory_order_relaxed);
        bytes -= written;
    }
    // One report in flight at a time: a request every period keeps them a few ms apart.
    if (!self->timingAsked_) {
        if (pa_operation* op = pa_stream_update_timing_info(s, &OnTiming, self)) {
            self->timingAsked_ = true;
            pa_operation_unref(op);
        }
    }
}

void PulseAudioDevice::OnTiming(pa_stream* s, int success, void* user) {
    auto* self = static_cast<PulseAudioDevice*>(user);
    self->timingAsked_ = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
    // While the sink is not playing us (before the first sound, after running dry) nothing moves:
    // no report, so the clock holds.
    if (!info || info->read_index_corrupt || !info->playing) return;
    const double heard = static_cast<double>(info->read_index) / static_cast<double>(kFrameBytes) -
                         static_cast<double>(info->sink_usec) * 1e-6 * self->rate_;
    if (heard < 0) return;
    // The server stamps its report with the wall clock; the steady clock is what the game reads.
    timeval wall{};
    pa_gettimeofday(&wall);
    const double age = static_cast<double>(wall.tv_sec - info->timestamp.tv_sec) +
                       static_cast<double>(wall.tv_usec - info->timestamp.tv_usec) * 1e-6;
    SongClock::Report& r = self->played_.Back();
    r.frames = self->streamBase_ + static_cast<int64_t>(std::llround(heard));
    r.stamp = SteadySeconds() - age;
    self->played_.Swap();
}

template <typename Ready, typename Failed>
bool PulseAudioDevice::WaitFor(Ready ready, Failed failed, double deadline) {
    Deadline d{loop_};
    const double left = std::max(0.0, deadline - SteadySeconds());
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(left * 1e6), &OnDeadline, &d);
    while (!ready() && !failed() && !d.passed) pa_threaded_mainloop_wait(loop_);
    if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return ready();
}

Status PulseAudioDevice::Start(MixerCore& core) {
    Stop();
    core_ = &core;
    rate_ = core.sampleRate();
    framesMixed_ = 0;
    underruns_ = 0;
    while (played_.Take()) {
    }  // a report left from the last start
    lastPlayed_ = {-1, 0};
    wantRealtime_ = RealtimeAudioWanted();
    core.SetStampSource(&SteadySeconds);
    lastTry_ = 0;
    Status connected = Connect(kConnectSeconds);
    if (!connected) core_ = nullptr;
    return connected;
}

void PulseAudioDevice::Advance(double) {
    if (!lost_.load() || !core_) return;
    // The server went away (restarted, or the session's sound service changed): try again now and
    // then, briefly, so a frame is never held up for long. Until then the clock holds.
    const double now = SteadySeconds();
    if (now - lastTry_ < kRetrySeconds) return;
    if (lastTry_ == 0) Log::Warning("audio: the PulseAudio server went away; trying to reach it again");
    lastTry_ = now;
    Release();
    if (Connect(kReconnectSeconds)) {
        Log::Warning("audio: playing through PulseAudio again");
        lastTry_ = 0;
    } else {
        lost_.store(true);  // nothing running: try again later
    }
}

Status PulseAudioDevice::Connect(double timeout) {
    // What is played from here on follows what was mixed before.
    streamBase_ = framesMixed_.load();
    lost_.store(false);
    priorityTried_ = false;
    timingAsked_ = false;
    // Every failure leaves nothing running; `locked`: the main loop's lock is held.
    auto fail = [this](const std::string& why, bool locked) -> Status {
        if (locked) pa_threaded_mainloop_unlock(loop_);
        Release();
        return MakeError(why);
    };
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return fail("audio: cannot make a PulseAudio main loop", false);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "tiles");
    if (!context_) return fail("audio: cannot make a PulseAudio context", false);
    pa_context_set_state_callback(context_, &OnContextState, this);
    // Never start a server of our own: no server means the next back end is tried.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(ContextError(context_, "no PulseAudio server"), false);
    if (pa_threaded_mainloop_start(loop_) < 0)
        return fail("audio: cannot start the PulseAudio main loop", false);
    const double deadline = SteadySeconds() + timeout;
    pa_threaded_mainloop_lock(loop_);
    if (!WaitFor([&] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
                 [&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }, deadline))
        return fail(ContextError(context_, "no PulseAudio server"), true);

    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate_),
                                static_cast<uint8_t>(MixerCore::kChannels)};
    stream_ = pa_stream_new(context_, "music", &format, nullptr);
    if (!stream_) return fail(ContextError(context_, "cannot make a PulseAudio stream"), true);
    pa_stream_set_state_callback(stream_, &OnStreamState, this);
    pa_stream_set_write_callback(stream_, &OnWrite, this);
    pa_stream_set_underflow_callback(stream_, &OnUnderflow, this);
    const auto period = static_cast<uint32_t>(static_cast<size_t>(periodFrames_) * kFrameBytes);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(queuedPeriods_) * period;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = period;
    attr.fragsize = static_cast<uint32_t>(-1);
    // The sink's latency follows the stream's queue. No timing of libpulse's own: the device asks
    // for a report after each write, and the song clock carries the reports forward.
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0 ||
        !WaitFor([&] { return pa_stream_get_state(stream_) == PA_STREAM_READY; },
                 [&] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); }, deadline))
        return fail(ContextError(context_, "cannot play through PulseAudio"), true);
    playing_.store(true);
    pa_threaded_mainloop_unlock(loop_);
    return Status::Ok();
}

SongClock::Report PulseAudioDevice::PlayedAt() const {
    if (played_.Take()) lastPlayed_ = played_.Front();
    return lastPlayed_;
}

void PulseAudioDevice::Release() {
    // Called with the main loop unlocked (or never started). Ending on purpose is no loss.
    playing_.store(false);
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

void PulseAudioDevice::Stop() {
    // Release stops the loop's thread first: once it has returned no callback can touch the mixer.
    Release();
    lost_.store(false);
    core_ = nullptr;
}

}  // namespace platform
