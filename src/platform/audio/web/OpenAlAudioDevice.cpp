#include "platform/audio/web/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/MixerCore.h"
#include "platform/core/Log.h"

#ifndef AL_FORMAT_STEREO_FLOAT32
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif

namespace platform {
namespace {
// Whether the page's audio context runs (it stays suspended until the player first touches).
// clang-format off
EM_JS(int, AudioContextRunning, (), {
    if (typeof AL === 'undefined' || !AL.currentCtx) return 0;
    return AL.currentCtx.audioCtx.state === 'running' ? 1 : 0;
});
// clang-format on
// Seconds the page's audio context holds a frame after the source plays it; 0 where the browser
// does not say.
// clang-format off
EM_JS(double, AudioContextLatency, (), {
    if (typeof AL === 'undefined' || !AL.currentCtx) return 0;
    const c = AL.currentCtx.audioCtx;
    const base = typeof c.baseLatency === 'number' && isFinite(c.baseLatency) ? c.baseLatency : 0;
    const out = typeof c.outputLatency === 'number' && isFinite(c.outputLatency) ? c.outputLatency : 0;
    return base + out;
});
// clang-format on
// Resumes every OpenAL context on the first touch, key or click and on later ones: a phone may
// suspend the context again when the page comes back.
// clang-format off
EM_JS(void, ResumeAudioOnGestures, (), {
    const resume = function() {
        if (typeof AL === 'undefined') return;
        for (const id in AL.contexts) {
            const c = AL.contexts[id];
            if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
        }
    };
    for (const type of ['touchstart', 'touchend', 'mousedown', 'keydown'])
        window.addEventListener(type, resume, {capture: true, passive: true});
    Module['resumeAudio'] = resume;
});
// clang-format on
}  // namespace

OpenAlAudioDevice::~OpenAlAudioDevice() { Stop(); }

Status OpenAlAudioDevice::Start(MixerCore& core) {
    Stop();
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) return MakeError("audio: the browser gives no audio device");
    const ALCint attrs[] = {ALC_FREQUENCY, core.sampleRate(), 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx) {
        alcCloseDevice(dev);
        return MakeError("audio: cannot make an audio context");
    }
    alcMakeContextCurrent(ctx);
    device_ = dev;
    context_ = ctx;
    core_ = &core;
    float32_ = alIsExtensionPresent("AL_EXT_float32");
    alGenSources(1, &source_);
    buffers_.resize(static_cast<size_t>(queued_));
    alGenBuffers(queued_, buffers_.data());
    mix_.resize(kBufferFrames * MixerCore::kChannels);
    pcm16_.resize(mix_.size());
    for (unsigned b : buffers_) Fill(b);
    alSourceQueueBuffers(source_, queued_, buffers_.data());
    alSourcePlay(source_);
    ResumeAudioOnGestures();
    return Status::Ok();
}

void OpenAlAudioDevice::Fill(unsigned buffer) {
    core_->Render(mix_.data(), kBufferFrames);
    framesMixed_ += kBufferFrames;
    const int bytes = static_cast<int>(mix_.size());
    if (float32_) {
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, mix_.data(), bytes * static_cast<int>(sizeof(float)),
                     core_->sampleRate());
        return;
    }
    for (size_t i = 0; i < mix_.size(); ++i)
        pcm16_[i] = static_cast<int16_t>(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767));
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm16_.data(), bytes * static_cast<int>(sizeof(int16_t)),
                 core_->sampleRate());
}

void OpenAlAudioDevice::Advance(double) {
    if (!core_) return;
    // A hidden page gets no frames for seconds: running dry then says nothing about the queue.
    const double now = emscripten_get_now();
    const bool stalled = now - lastAdvanceMs_ > 1000;
    lastAdvanceMs_ = now;
    // While the context is suspended nothing plays: mixing ahead would only pile sound up.
    if (!AudioContextRunning()) return;
    contextLatency_ = std::clamp(AudioContextLatency(), 0.0, 1.0);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source_, 1, &b);
        framesUnqueued_ += kBufferFrames;
        Fill(b);
        alSourceQueueBuffers(source_, 1, &b);
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        if (!stalled && framesMixed_ > queued_ * kBufferFrames) {
            ++underruns_;
            Grow(std::min(2, kMaxQueued - queued_));
        }
        alSourcePlay(source_);
    }
}

int64_t OpenAlAudioDevice::framesPlayed() const {
    if (!core_) return -1;
    // The offset counts from the front of the queue, processed buffers still queued included; a
    // source that ran dry stands at the end of its queue.
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    const int64_t played = framesUnqueued_ + std::max<ALint>(0, offset);
    return std::min(played, framesMixed_);
}

void OpenAlAudioDevice::Grow(int buffers) {
    if (buffers <= 0) return;
    const size_t first = buffers_.size();
    buffers_.resize(first + static_cast<size_t>(buffers));
    alGenBuffers(buffers, &buffers_[first]);
    for (size_t i = first; i < buffers_.size(); ++i) {
        Fill(buffers_[i]);
        alSourceQueueBuffers(source_, 1, &buffers_[i]);
    }
    queued_ += buffers;
}

void OpenAlAudioDevice::Stop() {
    if (!context_) return;
    alSourceStop(source_);
    alDeleteSources(1, &source_);
    alDeleteBuffers(static_cast<int>(buffers_.size()), buffers_.data());
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
    context_ = device_ = nullptr;
    core_ = nullptr;
    framesMixed_ = framesUnqueued_ = 0;
}

}  // namespace platform
