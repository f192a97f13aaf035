#pragma once
// The game's random numbers: one xorshift128 stream with an injectable seed, so a run can be replayed.
#include <cstdint>

namespace platform {

class Random {
public:
    static void InitState(uint32_t seed);
    // [min, max) for integers; max <= min gives min.
    static int Range(int min, int maxExclusive);
    // [min, max] for floats.
    static float Range(float min, float max);
    // [0, 1]
    static float value();

private:
    static uint32_t Next();
};

}  // namespace platform
