/*
 * Drives one audio source with one clip: OnInit stops the source and swaps the clip, and the other
 * calls then act on whatever is set. Without a source nothing sounds, though the clip and the
 * speed are still recorded.
 */
#include "gameplay/sound/AudioPlayer.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

// Speed 1.25 gives 0.8; speed 2 would give 0.5 and is held at 0.6.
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
    // The negated comparison also turns away a NaN time.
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

void AudioPlayer::Clear() { OnInit(nullptr); }
