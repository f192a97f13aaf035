#pragma once
// The song's time base: seconds of mixed sound as the listener hears them, read by the game once
// per frame and for each input event. A sound card reports, at every callback, how many frames it
// had been given and when it asked for more; between callbacks the clock runs on at the device's
// own measured rate, slewed gently towards each new report so it never steps back or jumps. When the
// device stops calling back (paused, stalled) the clock holds instead of running away.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class SongClock {
public:
    struct Report {
        int64_t frames = 0;  // frames mixed before the callback
        double stamp = 0;    // steady-clock seconds at which the callback began
    };

    explicit SongClock(int sampleRate = 48000) : rate_(sampleRate) {}

    // Forgets the history (a new device).
    void Reset();
    // The mixer's time in seconds at steady time `now`, given the latest report; `period` is the
    // device's callback period in seconds (how far the clock may run past a report).
    // `exact`: the reports are true at their stamps (a sound server's timing reports, not callback
    // times), so the latest alone is the witness.
    double Read(const Report& report, double now, double period, bool exact = false);

    // The last read's estimate before smoothing (what the card's reports say the time is).
    double lastRaw() const { return raw_; }
    // Device seconds per steady second, as measured (1 until there is enough history).
    double rateRatio() const { return ratio_; }

    // How long after a callback the clock still runs on without the next one.
    static double HoldAfter(double period);

    static constexpr double kMaxSlew = 0.25;      // at most 25 % faster or slower while catching up
    static constexpr double kGain = 0.3;          // share of the error taken per read
    static constexpr double kSnapSeconds = 0.25;  // further off than this, move at once (forward only)

private:
    double Raw(const Report& r, double now, double period, bool exact) const;
    void Measure(const Report& r, double period);

    int rate_;
    bool started_ = false;
    double lastNow_ = 0;
    double out_ = 0;
    double raw_ = 0;
    double ratio_ = 1;
    Report ref_{}, nextRef_{}, last_{};
    std::array<Report, 16> recent_{};  // the last callbacks, about 85 ms at 256 frames
    size_t next_ = 0;
    bool haveRef_ = false;
};

}  // namespace platform
