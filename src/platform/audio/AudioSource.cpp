/*
 * Steers one mixer voice by sending numbered commands and keeps a local belief about its state and
 * position. A voice is taken on first need, and settings made before that are only stored until
 * Bind sends them. Each command raises lastSeq_, and Refresh takes over the mixer's report only
 * once that number has been applied. Until then the getters answer from what the game last asked
 * for.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"

namespace platform {

AudioSource::~AudioSource() {
    if (bound_ && system_) system_->ReleaseVoice(voice_, std::move(clip_));
}

AudioSystem* AudioSource::System() const {
    // Looked up late and then kept, since a source may not sit on a node with an engine yet.
    if (!system_ && node() && node()->engine()) system_ = &node()->engine()->GetSystem<AudioSystem>();
    return system_;
}

// Takes a mixer voice on first use and sends it the settings made before.
bool AudioSource::Bind() {
    if (bound_) return voice_ >= 0;
    AudioSystem* sys = System();
    if (!sys) return false;
    // Set before the voice is asked for, so a failed attempt is not repeated, and before the Send
    // calls below, which call Bind again and would otherwise recurse.
    bound_ = true;
    voice_ = sys->AcquireVoice();
    if (voice_ < 0) return false;
    lastSeq_ = 0;
    // The clip goes first because setting it stops and rewinds the voice; a Seek or Play that
    // caused the binding is sent after all of this.
    if (clip_) {
        AudioCommand c;
        c.kind = AudioCommandKind::SetClip;
        c.voice = static_cast<uint16_t>(voice_);
        c.clip = clip_.get();
        lastSeq_ = sys->Send(c);
    }
    Send(AudioCommandKind::SetVolume, volume_);
    Send(AudioCommandKind::SetPitch, pitch_);
    Send(AudioCommandKind::SetLoop, loop_ ? 1 : 0);
    if (group_) Send(AudioCommandKind::SetGroup, 0, group_->index());
    return true;
}

uint64_t AudioSource::Send(AudioCommandKind kind, double value, int index) {
    if (!Bind()) return 0;
    AudioCommand c;
    c.kind = kind;
    c.voice = static_cast<uint16_t>(voice_);
    c.value = value;
    c.index = index;
    lastSeq_ = system_->Send(c);
    return lastSeq_;
}

void AudioSource::Refresh() const {
    if (!bound_ || voice_ < 0) return;
    // If Play was command 12 and the voice's report stands at 11, the old state in it is ignored
    // and the source still counts as scheduled.
    if (const VoiceStatus* s = system_->Report(voice_, lastSeq_)) {
        state_ = s->state;
        position_ = s->position;
    }
}

void AudioSource::SetClip(AudioClipPtr clip) {
    Refresh();
    AudioClipPtr old = std::move(clip_);
    clip_ = std::move(clip);
    state_ = VoiceState::Stopped;
    position_ = 0;
    seeked_ = false;
    if (!bound_) return;
    if (voice_ < 0) return;
    AudioCommand c;
    c.kind = AudioCommandKind::SetClip;
    c.voice = static_cast<uint16_t>(voice_);
    c.clip = clip_.get();
    lastSeq_ = system_->Send(c);
    // The mixer holds a bare pointer, so the old clip must live until this SetClip has been
    // applied.
    system_->Retire(std::move(old), lastSeq_);
}

void AudioSource::SetVolume(float volume) {
    // clamp passes NaN on, so it is caught first and becomes silence.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (bound_) Send(AudioCommandKind::SetVolume, volume_);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.0f, 3.0f);
    if (bound_) Send(AudioCommandKind::SetPitch, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (bound_) Send(AudioCommandKind::SetLoop, loop_ ? 1 : 0);
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    group_ = group;
    // No group means index 0, the first group of the layout.
    if (bound_) Send(AudioCommandKind::SetGroup, 0, group_ ? group_->index() : 0);
}

float AudioSource::time() const {
    if (!clip_) return 0;
    Refresh();
    return static_cast<float>(position_ / clip_->frequency());
}

int64_t AudioSource::timeSamples() const {
    if (!clip_) return 0;
    Refresh();
    return static_cast<int64_t>(position_);
}

void AudioSource::SetTime(float seconds) {
    if (!clip_ || std::isnan(seconds)) return;
    SetTimeSamples(std::llround(static_cast<double>(seconds) * clip_->frequency()));
}

void AudioSource::SetTimeSamples(int64_t frames) {
    if (!clip_) return;
    Refresh();
    // The end itself is allowed: a clip of 1000 frames takes positions 0 to 1000.
    position_ = static_cast<double>(std::clamp<int64_t>(frames, 0, clip_->samples()));
    seeked_ = true;
    Send(AudioCommandKind::Seek, position_);
}

bool AudioSource::isPlaying() const {
    Refresh();
    return state_ == VoiceState::Playing || state_ == VoiceState::Scheduled;
}

void AudioSource::StartAt(int64_t at, int64_t delay) {
    if (!clip_ || !Bind()) return;
    Refresh();
    const bool active = state_ == VoiceState::Playing || state_ == VoiceState::Scheduled;
    // Mirrors the restart rule locally, so the position reads 0 before the mixer has answered.
    if (active && !seeked_) position_ = 0;
    // A seek counts for one start only; the next Play on a sounding source rewinds again.
    seeked_ = false;
    state_ = VoiceState::Scheduled;
    AudioCommand c;
    c.kind = AudioCommandKind::Play;
    c.voice = static_cast<uint16_t>(voice_);
    c.at = at;
    c.delay = delay;
    lastSeq_ = system_->Send(c);
}

void AudioSource::Play() { StartAt(-1, 0); }

void AudioSource::PlayDelayed(float seconds) {
    const double s = std::isnan(seconds) ? 0.0 : std::max(0.0, static_cast<double>(seconds));
    // At a rate of 48000, a delay of 0.25 seconds is 12000 frames.
    StartAt(-1, std::llround(s * AudioSystem::kSampleRate));
}

void AudioSource::PlayScheduled(double dspTime) {
    // Held at 0 because a negative frame in the command would mean "use the delay" instead of an
    // absolute start.
    const double t = std::isnan(dspTime) ? 0.0 : std::max(0.0, dspTime);
    StartAt(std::llround(t * AudioSystem::kSampleRate), 0);
}

void AudioSource::PlayAtFrame(int64_t frame) { StartAt(std::max<int64_t>(0, frame), 0); }

void AudioSource::Stop() {
    if (!bound_) return;
    // Must come before Send: once lastSeq_ rises, the latest report is out of date and its
    // position could no longer be taken.
    Refresh();
    state_ = VoiceState::Stopped;
    Send(AudioCommandKind::Stop);
}

void AudioSource::Pause() {
    if (!bound_) return;
    Refresh();
    // A stopped source stays stopped, so a later UnPause does not make it count as playing.
    if (state_ == VoiceState::Playing || state_ == VoiceState::Scheduled) state_ = VoiceState::Paused;
    Send(AudioCommandKind::Pause);
}

void AudioSource::UnPause() {
    if (!bound_) return;
    Refresh();
    if (state_ == VoiceState::Paused) state_ = VoiceState::Playing;
    Send(AudioCommandKind::UnPause);
}

void AudioSource::Awake() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    if (bound_) Stop();
}

void AudioSource::OnDestroy() {
    if (bound_ && system_) system_->ReleaseVoice(voice_, std::move(clip_));
    // Keeps the destructor from releasing the voice a second time, which would put it in the free
    // list twice.
    bound_ = false;
    voice_ = -1;
}

}  // namespace platform
