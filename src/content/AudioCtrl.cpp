/*
 * Turns a pointer press into a play of the audio source on the same node. AddTo creates that
 * source and stores it in au_s itself; otherwise Start looks it up.
 */
#include "content/AudioCtrl.h"

#include "content/SoundFx.h"
#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"

void AudioCtrl::Start() {
    if (!au_s) au_s = node()->GetComponent<platform::AudioSource>();
}

void AudioCtrl::OnPointerDown(platform::PointerEventData& e) {
    (void)e;
    AudioSourceTap();
}

void AudioCtrl::AudioSourceTap() {
    // Repeats the lookup from Start, so a tap still works when it comes before Start or the source
    // was added later.
    if (!au_s) au_s = node()->GetComponent<platform::AudioSource>();
    if (!au_s || !SoundFx::IsEnableSound()) return;
    au_s->Play();
}

AudioCtrl* AudioCtrl::AddTo(platform::Node* button, platform::AudioClipPtr clip) {
    if (!button) return nullptr;
    auto* source = button->AddComponent<platform::AudioSource>();
    source->SetClip(clip ? std::move(clip) : platform::AudioResources::Load("sounds/click"));
    source->SetOutputAudioMixerGroup(platform::AudioSystem::Current().mixer().FindGroup("Sfx"));
    auto* ctrl = button->AddComponent<AudioCtrl>();
    ctrl->au_s = source;
    return ctrl;
}
