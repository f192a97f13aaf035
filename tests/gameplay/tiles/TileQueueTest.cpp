/*
 * Checks that a ring queue keeps first-in, first-out order when it wraps and when it grows, and
 * that an empty one yields null.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "gameplay/tiles/TileQueue.h"

TEST(TileQueue, FirstInFirstOutAcrossTheRingAndGrowth) {
    TileQueue q(3);
    // Stand-in addresses, never dereferenced.
    auto at = [](int i) { return reinterpret_cast<TileData*>(static_cast<uintptr_t>(16 * (i + 1))); };
    q.Enqueue(at(0));
    q.Enqueue(at(1));
    EXPECT_EQ(q.Dequeue(), at(0));
    q.Enqueue(at(2));
    q.Enqueue(at(3));  // wraps
    EXPECT_EQ(q.capacity(), 3u);
    q.Enqueue(at(4));  // full: doubles, order kept
    EXPECT_EQ(q.capacity(), 6u);
    // Item 0 left before the wrap, so 1 to 4 remain.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(q.Dequeue(), at(i));
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.Dequeue(), nullptr);
}
