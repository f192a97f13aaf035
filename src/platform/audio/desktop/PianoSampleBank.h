#pragma once
// Piano notes by MIDI pitch, rendered from a General MIDI soundfont with libfluidsynth (program 0,
// no reverb or chorus, held 2 s then released, 3 s in all, levelled to one loudness across the
// keyboard) the first time a pitch is asked for, and kept as WAV files in a cache folder so later
// runs only read them.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Expected.h"

namespace platform {

class PianoSampleBank {
public:
    static constexpr int kLowest = 21;    // A0
    static constexpr int kHighest = 108;  // C8
    static constexpr int kSampleRate = 48000;
    static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

    // cacheDir empty: nothing is stored, every run renders again.
    explicit PianoSampleBank(std::string cacheDir, std::string soundFont = kDefaultSoundFont);
    ~PianoSampleBank();
    PianoSampleBank(const PianoSampleBank&) = delete;
    PianoSampleBank& operator=(const PianoSampleBank&) = delete;

    // Null for a pitch outside the piano or when the soundfont cannot be read.
    AudioClipPtr Get(int pitch);
    // The rendered samples, without the cache.
    Expected<AudioClipPtr> Render(int pitch);
    std::string CachePath(int pitch) const;
    int rendered() const { return rendered_; }

private:
    struct Synth;
    Status OpenSynth();

    std::string cacheDir_;
    std::string soundFont_;
    std::unique_ptr<Synth> synth_;
    bool synthFailed_ = false;
    int rendered_ = 0;
};

}  // namespace platform
