#pragma once
// Plays one clip at a time through the mixer: at once, after a delay or at a time on the mixer's
// clock (sample-accurate), with volume, playback rate, looping and an output group.
//
// Position rules: Stop halts and keeps the position, so Play goes on from there; Play on a source that
// is sounding starts the clip over unless time was set since it started; a clip that plays to its end
// rewinds; setting the clip rewinds. Setting time before Play starts there.
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerCore.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSystem;
class AudioMixerGroup;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    bool playOnAwake = false;

    const AudioClipPtr& clip() const { return clip_; }
    void SetClip(AudioClipPtr clip);

    // Held to [0, 1].
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // Playback rate by resampling: 2 plays twice as fast and an octave up. Held to [0, 3].
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    AudioMixerGroup* outputAudioMixerGroup() const { return group_; }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);

    // Playback position in seconds of the clip; setting it seeks (held to the clip's length).
    float time() const;
    void SetTime(float seconds);
    int64_t timeSamples() const;
    void SetTimeSamples(int64_t frames);

    // True while playing or waiting for a delayed start; false when stopped or paused.
    bool isPlaying() const;

    void Play();
    // Starts `seconds` after the mixer takes the command (the end of this frame).
    void PlayDelayed(float seconds);
    // Starts at `dspTime` seconds on the mixer's clock (AudioSystem::dspTime); a time already past
    // starts at once.
    void PlayScheduled(double dspTime);
    // Comes out of the mixer at its current position at mixer frame `frame`, however long the
    // group's pitch stage holds sound; a frame already past goes on from where the clip would be.
    void PlayAtFrame(int64_t frame);
    void Stop();
    void Pause();
    void UnPause();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem* System() const;
    bool Bind();
    uint64_t Send(AudioCommandKind kind, double value = 0, int index = 0);
    void StartAt(int64_t at, int64_t delay);
    void Refresh() const;

    AudioClipPtr clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    AudioMixerGroup* group_ = nullptr;

    mutable AudioSystem* system_ = nullptr;
    int voice_ = -1;
    bool bound_ = false;
    uint64_t lastSeq_ = 0;
    // What the game believes until the mixer reports having applied lastSeq_.
    mutable VoiceState state_ = VoiceState::Stopped;
    mutable double position_ = 0;  // clip frames
    bool seeked_ = false;
};

}  // namespace platform
