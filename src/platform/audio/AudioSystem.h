#pragma once
// The game's side of the sound: owns the mixer and the device, batches the frame's commands for the
// mixer thread, reads back where every voice stands, and keeps clips alive until the mixer has let
// go of them. One per engine: `engine.GetSystem<AudioSystem>()`.
//
// Until a host sets another device, sound is mixed by a CaptureAudioDevice in step with the engine's
// clock, so headless runs and tests behave like a sound card that is never late.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioCommand.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MixerCore.h"
#include "platform/audio/MixerLayout.h"
#include "platform/audio/SongClock.h"
#include "platform/core/Engine.h"

namespace platform {

class AudioMixer;
class CaptureAudioDevice;

class AudioSystem : public EngineSystem {
public:
    static constexpr int kSampleRate = 48000;

    AudioSystem();
    explicit AudioSystem(const MixerLayout& layout);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's audio system (made on first use).
    static AudioSystem& Current();

    // Stops the old device, then starts the new one; on failure the old one keeps running.
    Status SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    // The device when it is a capture device, else null.
    CaptureAudioDevice* capture();

    AudioMixer& mixer() { return *mixer_; }
    MixerCore& core() { return *core_; }
    int sampleRate() const { return core_->sampleRate(); }

    // The mixer's clock as last reported: frames mixed so far, and that in seconds. PlayScheduled
    // takes times on this clock.
    int64_t framesMixed() const { return status_.framesMixed; }
    double dspTime() const { return static_cast<double>(status_.framesMixed) / sampleRate(); }

    // The song clock: seconds of mixed sound as they reach the listener (the device's and sound
    // server's delay taken off, the player's offset added). It runs on the mixer's frames whether
    // anything sounds or not, never steps back, and holds while the device does not pull. A device
    // that mixes in step with the engine gives exactly the frames of this frame, so headless runs
    // are deterministic. Read once per frame (the value is kept for the frame).
    double songTime();
    // The song time of something that happened at steady-clock time `stamp` during this frame or
    // the last one (an input event); never later than songTime() nor earlier than the last frame's.
    double SongTimeAt(double stamp);
    // This frame's song time straight from the latest callback, without the smoothing: what a
    // measurement compares the smoothed clock with.
    double rawSongTime() {
        songTime();
        return rawSongTime_;
    }
    // This frame's played position as the device reports it (framesPlayed), in song time: what the
    // clock follows on such a device. NaN when the device does not report one.
    double playedSongTime() {
        songTime();
        return playedSongTime_;
    }
    // The song time of the frame before this one.
    double previousSongTime() {
        songTime();
        return lastSongTime_;
    }
    // The mixer frame at which sound mixed is heard at song time `t` (for AudioSource::PlayAtFrame).
    int64_t MixerFrameAt(double songTime) const;
    // The song time at which the voice positions of the latest status are heard.
    double statusSongTime() const;
    // How far past this frame's song time the mixer has already mixed (a queue of buffers or a
    // sound server's buffer ahead of the listener): a start scheduled sooner would lose its beginning.
    double mixedAhead() { return std::max(0.0, statusSongTime() - songTime()); }
    // Added to the song time: the player's calibrated correction (negative: sound arrives later).
    void SetUserOffset(double seconds) { userOffset_ = seconds; }
    double userOffset() const { return userOffset_; }
    double outputLatency() const { return device_->outputLatency(); }
    // Steady-clock source of the song clock and of the mixer's stamps; tests put in their own.
    void SetSteadySource(double (*source)());

    // Hands the commands made so far to the mixer and reads back its latest status. The engine does
    // this every frame; tests that mix by hand call it around CaptureAudioDevice::Mix.
    void Flush();

    void EarlyUpdate() override;
    void PostLateUpdate() override;

    // For AudioSource and AudioMixer.
    int AcquireVoice();
    void ReleaseVoice(int voice, AudioClipPtr clip);
    uint64_t Send(AudioCommand command);
    // Keeps the clip alive until the mixer has applied command `seq` (after which it no longer
    // refers to it).
    void Retire(AudioClipPtr clip, uint64_t seq);
    // The mixer's report of a voice, or null while it has not yet applied command `seq` to it.
    const VoiceStatus* Report(int voice, uint64_t seq) const;
    size_t retiredCount() const { return retired_.size(); }
    // Voices playing or waiting to start, as the mixer last reported.
    int activeVoices() const;

private:
    void ReadStatus();

    std::unique_ptr<MixerCore> core_;
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<AudioMixer> mixer_;
    std::vector<AudioCommand> pending_;
    size_t pendingSent_ = 0;
    uint64_t nextSeq_ = 1;
    std::vector<int> freeVoices_;
    std::deque<std::pair<uint64_t, AudioClipPtr>> retired_;
    MixerStatus status_;

    SongClock clock_;
    double (*steady_)() = nullptr;
    double userOffset_ = 0;
    long songFrame_ = -1;  // Time::frameCount of the cached song time
    double songTime_ = 0, lastSongTime_ = 0, rawSongTime_ = 0;
    double frameSteady_ = 0;
    SongClock::Report played_{-1, 0};  // the played position, stamped when it was first seen
    double playedSongTime_ = 0;
    int64_t playedBase_ = 0;  // mixer frames before the device started
};

}  // namespace platform
