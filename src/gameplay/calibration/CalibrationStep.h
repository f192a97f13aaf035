#pragma once
// One step of the latency calibration: a click on every beat (or, for the picture, a flash alone),
// four beats to get into the swing and then `beats` counted ones; every tap is timed against the
// nearest counted beat on the song clock. Whoever builds the step hands it the taps (OnTap) and
// draws the marker from onFlash.
#include <cmath>
#include <functional>

#include "gameplay/sound/TapTiming.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {
class AudioSource;
class HeadlessWindow;
}  // namespace platform

class CalibrationStep : public platform::Component {
public:
    static constexpr int kLeadIn = 4;
    bool withSound = true;
    int beats = 20;
    double period = 0.6;
    platform::AudioSource* voices[2] = {nullptr, nullptr};
    // The marker's opacity, every frame while the step runs: 1 on the beat, 0.15 between.
    std::function<void(float alpha)> onFlash;
    TapTiming taps;
    // A simulated player, this many ms late on every beat, tapping the window's middle (headless).
    double simulateMs = NAN;
    platform::HeadlessWindow* window = nullptr;

    bool running() const { return running_; }
    bool done() const { return finished_; }

    void Begin();
    // Drops a step under way; its taps so far stay in `taps`.
    void Stop() { running_ = false; }
    void OnTap();
    void Update() override;

private:
    double Beat(int i) const { return first_ + i * period; }
    void Simulate(double now);

    double first_ = 0;
    int scheduled_ = 0, simulated_ = 0;
    bool running_ = false, finished_ = false;
};

// The click of the first step: 25 ms of a fading 1.5 kHz tone.
platform::AudioClipPtr MakeClickClip();

// The two steps' results, stored as the offsets the song clock and the picture take off.
struct CalibrationResult {
    double audioMs = 0, visualMs = 0;
    size_t audioTaps = 0, visualTaps = 0;
    std::string spread;  // of the audio taps
};

// At least this many taps on the beat make a measurement.
inline constexpr size_t kMinCalibrationTaps = 5;

// Stores the audio offset (and the visual one, when it had enough taps) and saves the preferences.
// False when the save failed.
bool StoreCalibration(const TapTiming& audio, const TapTiming& visual, CalibrationResult& out);
