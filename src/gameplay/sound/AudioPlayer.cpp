#include "gameplay/sound/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

float AudioPlayer::MyPitchFor(float speed) { return std::clamp(1.0f / speed, 0.6f, 1.0f); }

void AudioPlayer::OnInit(platform::AudioClipPtr newClip) {
    clip = std::move(newClip);
    if (!source) return;
    source->Stop();
    source->SetClip(clip);
}

void AudioPlayer::Play() {
    if (!source) return;
    source->Stop();
    source->Play();
}

void AudioPlayer::Pause() {
    if (source) source->Pause();
}

void AudioPlayer::Seek(float seconds) {
    if (!source || !source->clip() || !(seconds <= source->clip()->length())) return;
    source->SetTime(seconds);
}

void AudioPlayer::Scale(float speed) {
    scale = speed;
    if (!source) return;
    source->SetPitch(speed);
    if (platform::AudioMixerGroup* group = source->outputAudioMixerGroup())
        group->audioMixer()->SetFloat("MyPitch", MyPitchFor(speed));
}

void AudioPlayer::PlayAt(double seconds, double songTime) {
    if (!source || !source->clip() || !(seconds >= 0) || !(seconds <= source->clip()->length())) return;
    auto& audio = platform::AudioSystem::Current();
    source->Stop();
    source->SetTimeSamples(std::llround(seconds * source->clip()->frequency()));
    source->PlayAtFrame(audio.MixerFrameAt(songTime));
    startedAt_ = songTime;
    startedFrom_ = seconds;
}

double AudioPlayer::HeardAt(double songTime) const {
    if (!source || !source->clip() || !source->isPlaying()) return -1;
    auto& audio = platform::AudioSystem::Current();
    const double rate = static_cast<double>(source->pitch());
    // Until the mixer reports the start, the position is the one it was asked for.
    if (songTime < startedAt_ || audio.statusSongTime() < startedAt_)
        return songTime < startedAt_ ? -1 : startedFrom_ + (songTime - startedAt_) * rate;
    return source->time() + (songTime - audio.statusSongTime()) * rate;
}

void AudioPlayer::Clear() { OnInit(nullptr); }
