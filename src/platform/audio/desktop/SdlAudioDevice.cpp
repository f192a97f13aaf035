/*
 * Opens an SDL output device and lets SDL's audio thread pull sound from the mixer through
 * Callback. Start tears down the last run, picks a driver, opens the device paused, records what
 * was obtained and only then unpauses, so the callback finds its fields ready. Counters and the
 * priority result cross threads as relaxed atomics; the other callback fields are written by Start
 * while no device is open.
 */
#include "platform/audio/desktop/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/MixerCore.h"
#include "platform/audio/desktop/RealtimeThread.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

SdlAudioDevice::~SdlAudioDevice() { Stop(); }

void SdlAudioDevice::Callback(void* user, unsigned char* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // The raise acts on the calling thread, so it has to happen here and not in Start; the flag
    // limits it to one try per start.
    if (!self->priorityTried_) {
        self->priorityTried_ = true;
        if (self->wantRealtime_)
            self->realtime_.store(RaiseThisThreadToRealtime(), std::memory_order_relaxed);
    }
    const int frames = len / static_cast<int>(sizeof(float) * MixerCore::kChannels);
    const double now = SteadySeconds();
    // With 256 frames at 48000 Hz a buffer lasts 5.3 ms, so a gap above 10.7 ms counts. Zero marks
    // the first callback, which has no gap to measure.
    if (self->lastCallback_ > 0 && now - self->lastCallback_ > 2.0 * frames / self->rate_)
        self->underruns_.fetch_add(1, std::memory_order_relaxed);
    self->lastCallback_ = now;
    self->core_->Render(reinterpret_cast<float*>(stream), frames);
    self->framesMixed_.fetch_add(frames, std::memory_order_relaxed);
}

Status SdlAudioDevice::Start(MixerCore& core) {
    Stop();
    core_ = &core;
    lastCallback_ = 0;
    underruns_ = 0;
    priorityTried_ = false;
    wantRealtime_ = RealtimeAudioWanted();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // Nothing to play on (no card, no sound server): the silent driver keeps the timing.
        Log::Warning(std::string("audio: ") + SDL_GetError() + "; using the silent dummy driver");
        if (SDL_AudioInit("dummy") != 0) return MakeError(std::string("audio: ") + SDL_GetError());
    }
    ownsSubsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = core.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = MixerCore::kChannels;
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    // Zero allowed changes makes SDL convert to the card's own format, so Callback can treat the
    // bytes as float stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        // Copied at once, because the SDL calls below can overwrite the error text.
        const std::string why = SDL_GetError();
        Log::Warning("audio: cannot open a sound device (" + why + "); using the silent dummy driver");
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            const std::string err = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ownsSubsystem_ = false;
            core_ = nullptr;
            return MakeError("audio: cannot open a sound device: " + err);
        }
    }
    const char* drv = SDL_GetCurrentAudioDriver();
    driver_ = drv ? drv : "unknown";
    obtainedFrames_ = have.samples > 0 ? have.samples : bufferFrames_;
    rate_ = have.freq > 0 ? have.freq : core.sampleRate();
    core.SetStampSource(&SteadySeconds);
    // Devices open paused; rate_ must be set before this, since the callback divides by it.
    SDL_PauseAudioDevice(device_, 0);
    return Status::Ok();
}

double SdlAudioDevice::outputLatency() const {
    // SDL reports no latency of its own: a frame waits one buffer in the device, and a sound server
    // keeps a little more (measured ~3.5 ms for PulseAudio). Calibration covers what remains.
    const double buffer = static_cast<double>(obtainedFrames_) / rate_;
    // At 256 frames and 48000 Hz this gives 5.3 ms, or 8.8 ms through PulseAudio.
    return driver_ == "pulseaudio" ? buffer + 0.0035 : buffer;
}

void SdlAudioDevice::Stop() {
    // The device closes before core_ is cleared, because a running callback still uses the mixer.
    // Calling this twice, or before Start, does nothing.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
        device_ = 0;
    }
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
    core_ = nullptr;
}

}  // namespace platform
