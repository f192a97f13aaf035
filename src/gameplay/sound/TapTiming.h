#pragma once
// How early or late the player taps, in milliseconds against the moment a tile's bottom reaches the
// hit line: the run's mean and spread for the result screen ("early 12 ms ± 18"), and the median with
// outliers dropped that calibration stores as the player's offset.
#include <string>
#include <vector>

class TapTiming {
public:
    // keepOffsets: remember every tap (for the median); off, a tap allocates nothing.
    explicit TapTiming(bool keepOffsets = true) : keep_(keepOffsets) {}

    // Positive: late.
    void Add(double offsetMs);
    void Clear();
    size_t count() const { return count_; }
    const std::vector<double>& offsets() const { return offsets_; }

    double Mean() const;
    double Spread() const;  // standard deviation; 0 for fewer than two taps
    // "early 12 ms ± 18", "late 3 ms ± 7", "on time ± 4"; empty without taps.
    std::string Describe() const;

    // The median of the kept taps that lie within 3 median absolute deviations (at least 15 ms) of the
    // first median: a tap on the wrong beat or a missed one does not pull the result. 0 without taps.
    double RobustMedian() const;

    // Stored preference keys: the audio offset (ms the sound reaches the player later than the game
    // believes) and the visual offset (ms the picture does).
    static constexpr const char* kAudioOffsetKey = "audio_offset_ms";
    static constexpr const char* kVisualOffsetKey = "visual_offset_ms";

private:
    bool keep_;
    size_t count_ = 0;
    double mean_ = 0, m2_ = 0;  // running mean and sum of squared deviations
    std::vector<double> offsets_;
};
