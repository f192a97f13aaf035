// A tap on a warm play screen allocates nothing: tiles come from the pool, events and sounds reuse
// what they have.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"
#include "gameplay/sound/SoundFontPlayer.h"
#include "support/AllocationCounter.h"

TEST(TapAllocation, TappingATileOnAWarmScreenAllocatesNothing) {
#if !TILES_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#endif
    for (bool samples : {false, true}) {
        PlayHarness h;
        std::vector<Row> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back({0.5f * static_cast<float>(i), 240, samples, uint8_t(60 + i % 5)});
        h.SetChart(rows, 240);
        h.screen.sampler->OnNoteParsed(h.ctrl->list_group_notes);
        h.StartAndRelease();
        // Warm up: a few taps and a few seconds, so every buffer has reached its working size.
        int tapped = 0;
        auto tapNext = [&] {
            TileData* t = h.ctrl->GetTileCurrentHit();
            platform::PointerEventData e;
            e.position = h.ScreenOf(*t);
            t->OnPointerDown(e);
            ++tapped;
            return t->isTapped;
        };
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(tapNext());
            h.Frame(20);
        }
        for (int i = 0; i < 10; ++i) {
            bool ok = false;
            EXPECT_EQ(testsupport::CountAllocations([&] { ok = tapNext(); }), 0)
                << (samples ? "sample" : "recording") << " mode, tap " << tapped;
            EXPECT_TRUE(ok);
            h.Frame(20);
        }
        EXPECT_EQ(h.misses, 0);
    }
}
