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
    // Plays the recording so that `seconds` of it is heard at song time `songTime` (see
    // AudioSystem::songTime); a moment already past goes on from where the recording would be by
    // now. Nothing when there is no clip or it is shorter than `seconds`.
    void PlayAt(double seconds, double songTime);
    // Where the recording is heard at song time `songTime`, or a negative number while it is silent.
    double HeardAt(double songTime) const;
    void Clear();

private:
    double startedAt_ = 0, startedFrom_ = 0;
};
