// The song clock read at 60 frames a second against sound cards that run fast, slow or jittery.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/SongClock.h"

using platform::SongClock;

namespace {

constexpr double kPeriod = 256.0 / 48000.0;

// A card that consumes frames at `ratio` x real time and calls back every 256 frames, each call
// late by up to `jitter` seconds.
struct Card {
    double ratio;
    double jitter;
    int64_t frames = 0;
    double nextIdeal = 0;
    SongClock::Report last{};
    uint32_t seed = 7;

    double Noise() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    }
    // Delivers every callback due by `now`.
    void RunTo(double now) {
        while (nextIdeal <= now) {
            last = {frames, nextIdeal + jitter * Noise()};
            frames += 256;
            nextIdeal += kPeriod / ratio;
        }
    }
    double Truth(double now) const { return now * ratio; }
};

}  // namespace

TEST(SongClock, FollowsTheCardWithinAMillisecondAndNeverStepsBack) {
    struct Case {
        const char* name;
        double ratio, jitter;
    };
    for (const Case c : {Case{"exact", 1.0, 0.0}, Case{"dummy driver, 3.6 % slow", 0.964, 0.0003},
                         Case{"sound server, +700 ppm, jittery", 1.0007, 0.002}}) {
        Card card{c.ratio, c.jitter};
        SongClock clock;
        double last = -1, worst = 0;
        for (int f = 0; f < 60 * 120; ++f) {
            const double now = f / 60.0 + 0.003;
            card.RunTo(now);
            const double t = clock.Read(card.last, now, kPeriod);
            ASSERT_GE(t, last) << c.name << " stepped back at frame " << f;
            if (f > 0) {
                EXPECT_LT(t - last, 1.0 / 60.0 * 1.3) << c.name << " jumped at frame " << f;
            }
            last = t;
            if (now > 3.0) worst = std::max(worst, std::fabs(t - card.Truth(now)));
        }
        EXPECT_LT(worst, 0.0015) << c.name;
    }
}

TEST(SongClock, HoldsWhileTheCardStopsAndGoesOnWithoutAJump) {
    Card card{1.0, 0.0};
    SongClock clock;
    double t = 0;
    for (int f = 0; f < 600; ++f) {
        card.RunTo(f / 60.0);
        t = clock.Read(card.last, f / 60.0, kPeriod);
    }
    // The card stops pulling for a second (the app paused): the clock runs on only a moment.
    const double stopped = t;
    for (int f = 600; f < 660; ++f) t = clock.Read(card.last, f / 60.0, kPeriod);
    EXPECT_LE(t - stopped, SongClock::HoldAfter(kPeriod) + 1.0 / 60.0);
    // It goes on from where it stopped (frames, not wall time), without a jump, and is back on the
    // card within two seconds.
    card.nextIdeal = 660 / 60.0;
    double prev = t;
    for (int f = 660; f < 780; ++f) {
        card.RunTo(f / 60.0);
        t = clock.Read(card.last, f / 60.0, kPeriod);
        EXPECT_LT(t - prev, 1.0 / 60.0 * 1.3);
        prev = t;
    }
    const double now = 779 / 60.0;
    EXPECT_NEAR(t, static_cast<double>(card.last.frames) / 48000 + (now - card.last.stamp), 0.002);
}
