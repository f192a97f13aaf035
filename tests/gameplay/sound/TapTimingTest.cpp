#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/sound/TapTiming.h"

TEST(TapTiming, CalibrationMedianIgnoresStrayTaps) {
    // Twenty taps 30 ms late with a player's wobble, two on the wrong beat and one missed beat's
    // double tap: the stored offset is 30 ms.
    TapTiming t;
    for (int i = 0; i < 20; ++i) t.Add(30.0 + 9.0 * std::sin(i * 1.7));
    t.Add(30.0 + 500.0);
    t.Add(30.0 - 500.0);
    t.Add(-180.0);
    EXPECT_NEAR(t.RobustMedian(), 30.0, 1.0);
    EXPECT_GT(std::fabs(t.Mean() - 30.0), 1.0) << "the plain mean would be pulled";
}

TEST(TapTiming, DescribesTheRunForTheResultScreen) {
    struct Case {
        std::vector<double> taps;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{-12.0}, "early 12 ms \u00b1 0"},
        {{-30.0, 6.0}, "early 12 ms \u00b1 25"},
        {{2.0, 4.0}, "late 3 ms \u00b1 1"},
        {{-4.0, 4.0}, "on time \u00b1 6"},
    };
    for (const Case& c : cases) {
        TapTiming t;
        for (double x : c.taps) t.Add(x);
        EXPECT_EQ(t.Describe(), c.text);
    }
}
