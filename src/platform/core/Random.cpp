/*
 * One state shared by the whole process feeds both Range overloads and value(), so each draw moves
 * the same sequence and a replay needs the same calls in the same order.
 */
#include "platform/core/Random.h"

namespace platform {
namespace {
uint32_t s[4] = {123456789u, 362436069u, 521288629u, 88675123u};
}

void Random::InitState(uint32_t seed) {
    // Same seeding scheme as a 32-bit Mersenne initialiser: spreads small seeds over the state.
    s[0] = seed;
    for (int i = 1; i < 4; ++i) s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + static_cast<uint32_t>(i);
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[3] = 1;
}

uint32_t Random::Next() {
    uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Subtracted in 64 bits, since INT_MIN to INT_MAX overflows int; that span, 4294967295, still
    // fits 32 bits.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<int64_t>(min) + Next() % span);
}

// 23 bits convert to float exactly.
float Random::value() { return static_cast<float>(Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace platform
