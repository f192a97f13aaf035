#pragma once
// Plays its node's audio source when a pointer goes down on the node (a button's click sound), or
// when asked. Silent while the player's sound switch is off.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/input/PointerEvents.h"

namespace platform {
class AudioSource;
class Node;
}  // namespace platform

class AudioCtrl : public platform::Component, public platform::IPointerDownHandler {
public:
    platform::AudioSource* au_s = nullptr;

    void Start() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void AudioSourceTap();

    // Gives a button its click: an effects-channel source with `clip` (the game's click, resource
    // "sounds/click", when none) and an AudioCtrl.
    static AudioCtrl* AddTo(platform::Node* button, platform::AudioClipPtr clip = {});
};
