#pragma once
// Plays the song's recording: seeked to the tapped tile's note by the play loop and sped up on each
// new loop while its key is held by the mixer's pitch stage.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {
class AudioSource;
}

class AudioPlayer : public platform::Component {
public:
    platform::AudioClipPtr clip;
    platform::AudioSource* source = nullptr;
    float scale = 1.0f;

    // The pitch stage's key compensation for a speed factor: 1/s, held to [0.6, 1].
    static float MyPitchFor(float speed);

    void OnInit(platform::AudioClipPtr newClip);
    void Play();
    void Pause();
    // To `seconds` when there is a clip and it is that long; otherwise nothing.
    void Seek(float seconds);
    void Scale(float speed);
    void Clear();
};
