#pragma once
// A small room reverb for a mixer group (eight parallel comb filters into four all-passes per
// channel, after Schroeder and Moorer), mixed in by an amount 0..1. All memory is taken when it is
// made, so the audio thread never allocates; at amount 0 it costs nothing and holds no tail.
#include <vector>

namespace platform {

class Reverb {
public:
    explicit Reverb(int sampleRate);

    // 0: dry only; 1: as much room as dry sound. Held to [0, 1].
    void SetAmount(float amount);
    float amount() const { return amount_; }
    // Interleaved stereo, in place.
    void Process(float* stereo, int frames);

private:
    struct Line {
        std::vector<float> buffer;
        size_t at = 0;
        float store = 0;  // the comb's damping filter
    };
    float Comb(Line& l, float in);
    static float AllPass(Line& l, float in);
    void Clear();

    float amount_ = 0;
    Line combs_[2][8];
    Line allpasses_[2][4];
};

}  // namespace platform
