#pragma once
// Sounds a song without a recording note by note: every tapped row plays the piano samples of its
// notes, offset as they are in the song and sped up with the loop. Sixteen voices are made once and
// reused; samples are loaded when the chart is announced, never while playing.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gameplay/chart/NoteGroup.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {
class AudioSource;
}
class TileData;

class SoundFontPlayer : public platform::Component {
public:
    int32_t maxPool = 16;
    std::vector<platform::AudioSource*> aus;
    std::unordered_map<int32_t, platform::AudioClipPtr> dic_clip;

    // Seconds after the tap that a note of a row starts.
    static double NoteDelay(const NoteData& note, const NoteGroup& row, float speedFactor);

    void Awake() override;
    void OnDestroy() override;

    void OnNoteParsed(const std::vector<NoteGroup>& rows);
    void OnTileTapped(TileData& tile);
    // `duration` has no effect: samples ring out by themselves.
    void PlaySound(int32_t pitch, float duration, float volume, double delay);

private:
    float SpeedFactor() const;
};
