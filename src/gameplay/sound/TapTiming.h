#pragma once
// How early or late the player taps, in milliseconds against the moment a tile's bottom reaches the
// hit line: the run's mean and spread for the result screen ("early 12 ms ± 18"), and the median with
// outliers dropped that calibration stores as the player's offset.
#include <string>
#include <vector>

class TapTiming {
public:
    // Positive: late.
    void Add(double offsetMs) { offsets_.push_back(offsetMs); }
    void Clear() { offsets_.clear(); }
    size_t count() const { return offsets_.size(); }
    const std::vector<double>& offsets() const { return offsets_; }

    double Mean() const;
    double Spread() const;  // standard deviation; 0 for fewer than two taps
    // "early 12 ms ± 18", "late 3 ms ± 7", "on time ± 4"; empty without taps.
    std::string Describe() const;

    // The median of the taps that lie within 3 median absolute deviations (at least 15 ms) of the
    // first median: a tap on the wrong beat or a missed one does not pull the result. 0 without taps.
    double RobustMedian() const;

    // Stored preference keys: the audio offset (ms the sound reaches the player later than the game
    // believes) and the visual offset (ms the picture does).
    static constexpr const char* kAudioOffsetKey = "audio_offset_ms";
    static constexpr const char* kVisualOffsetKey = "visual_offset_ms";

private:
    std::vector<double> offsets_;
};
