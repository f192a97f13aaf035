// The "+N" label of a finished long tile.
#include <gtest/gtest.h>

#include "gameplay/TileLong.h"

TEST(TileLong, LabelCountsTileLengthsBeyondTheFirstRoundedToEvenAndClamped) {
    struct Case {
        float height;
        int32_t n;
    };
    // One tile length is 4.8: 12.0 gives 2.5 - 1 = 1.5, rounded to 2, while 62.4 gives 12, clamped
    // to 10.
    const Case cases[] = {{4.8f, 1},  {9.6f, 1},   {12.0f, 2},  {21.6f, 4},
                          {31.2f, 6}, {62.4f, 10}, {100.0f, 10}};
    for (const Case& c : cases) EXPECT_EQ(TileLong::BonusForHeight(c.height), c.n) << "height " << c.height;
}
