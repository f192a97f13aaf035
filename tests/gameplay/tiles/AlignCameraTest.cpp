// Fitting four lanes to the camera, and the lane of a background touch.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"

// For the first case half the width is 0.5625 * 9.6 = 5.4, so the edges are at -5.4 and 5.4 and a
// lane is 2.7 wide. Separators fall at -2.7, 0 and 2.7, lane centres at -4.05, -1.35, 1.35 and
// 4.05.
TEST(AlignCamera, FitsFourEqualLanesToTheView) {
    struct Case {
        float x, y, aspect, size;
    };
    for (const Case c : {Case{0, 0, 0.5625f, 9.6f}, Case{3, 20, 0.5f, 5}, Case{-1, -4, 0.75f, 10}}) {
        const AlignCamera::Fit f = AlignCamera::Compute(c.x, c.y, c.aspect, c.size);
        const float half = c.aspect * c.size;
        EXPECT_FLOAT_EQ(f.left, c.x - half);
        EXPECT_FLOAT_EQ(f.right, c.x + half);
        EXPECT_FLOAT_EQ(f.top, c.y + c.size);
        EXPECT_FLOAT_EQ(f.bottom, c.y - c.size);
        EXPECT_FLOAT_EQ(f.linePadding, half * 0.5f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.lines[k], f.left + f.linePadding * (k + 1), 1e-5);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(f.lanes[k], f.left + f.linePadding * (k + 0.5f), 1e-5);
    }
}

TEST(AlignCamera, TouchOnASeparatorBelongsToTheLaneOnItsLeft) {
    const std::array<float, 3> lines{-2.7f, 0.0f, 2.7f};
    struct Case {
        float x;
        int32_t lane;
    };
    // A touch moves to the next lane once it is strictly past a separator: -2.7 is lane 0, -2.69
    // is lane 1. Touches beyond the outer lanes count as lane 0 or 3.
    const Case cases[] = {{-5.0f, 0}, {-2.7f, 0}, {-2.69f, 1}, {0.0f, 1},
                          {0.01f, 2}, {2.7f, 2},  {2.71f, 3},  {9.0f, 3}};
    for (const Case& c : cases) EXPECT_EQ(AlignCamera::LaneOf(c.x, lines), c.lane) << "x " << c.x;
}

TEST(AlignCamera, MarkersFollowTheCameraAndTouchesReportTheirLane) {
    PlayHarness h;
    h.ctrl->OnGamePlayStart();
    AlignCamera* a = h.align();
    EXPECT_EQ(AlignCamera::instance, a);
    EXPECT_FLOAT_EQ(a->linePadding, 2.7f);  // 540 x 960 pixels, 9.6 units above and below the centre
    EXPECT_FLOAT_EQ(a->lanes[0], -4.05f);
    EXPECT_FLOAT_EQ(a->lanes[3], 4.05f);
    EXPECT_FLOAT_EQ(h.Bottom(), -9.6f);
    h.camera()->node()->SetPosition({0, 30, -10});
    // The camera now sits at y 30, so the lower edge is 30 - 9.6 = 20.4; the markers have to move
    // with it.
    EXPECT_FLOAT_EQ(h.Bottom(), 20.4f);
    EXPECT_FLOAT_EQ(h.HitLine(), 30.0f + PlayScreen::kHitLineOffset);
    EXPECT_FLOAT_EQ(a->lines[1]->position().x, 0.0f);

    std::vector<std::pair<int32_t, platform::Vec3>> hits;
    a->OnCameraHit.Add(&hits, [&](int32_t lane, platform::Vec3 p) { hits.push_back({lane, p}); });
    const int32_t expected[] = {0, 1, 2, 3};
    // Height 33 is inside the moved view, which spans 20.4 to 39.6.
    for (int32_t lane : expected) h.TouchWorld(a->lanes[static_cast<size_t>(lane)], 33.0f);
    ASSERT_EQ(hits.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[i].first, expected[i]);
        EXPECT_NEAR(hits[i].second.y, 33.0f, 0.05f);
    }
    // The listener refers to the local vector, so it is removed before that goes out of scope.
    a->OnCameraHit.Remove(&hits);
}

TEST(AlignCamera, AWideWindowKeepsTheFieldUprightInTheMiddle) {
    struct Case {
        int width, height;
        float fieldWidth;  // world units
    };
    // Phone-shaped and taller windows use their whole width; wider ones a 9:16 field.
    for (const Case c :
         {Case{540, 960, 10.8f}, Case{720, 1280, 10.8f}, Case{540, 1170, 540.0f / 1170 * 19.2f},
          Case{1280, 720, 10.8f}, Case{1920, 1080, 10.8f}, Case{1000, 1000, 10.8f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PlayHarness h(1, nullptr, c.width, c.height);
        h.SetEvenChart(4);
        h.ctrl->OnGamePlayStart();
        AlignCamera* a = h.align();
        const float camX = h.camera()->node()->position().x;
        // The view is 19.2 units high, so a 9:16 field is 19.2 * 9 / 16 = 10.8 wide. The narrower
        // 540 x 1170 window gives 540 / 1170 * 19.2, about 8.86.
        EXPECT_NEAR(a->right->position().x - a->left->position().x, c.fieldWidth, 1e-4);
        EXPECT_NEAR((a->right->position().x + a->left->position().x) / 2, camX, 1e-4);
        EXPECT_NEAR(a->linePadding * 4, c.fieldWidth, 1e-4);
        // Units stay square: a tile length is the same number of pixels across and up.
        const platform::Vec2 o = h.ScreenOf(platform::Vec3(0, 0, 0));
        const platform::Vec2 x = h.ScreenOf(platform::Vec3(4.8f, 0, 0));
        const platform::Vec2 y = h.ScreenOf(platform::Vec3(0, 4.8f, 0));
        // Screen y grows downwards, so the vertical distance is taken the other way round to come
        // out positive.
        EXPECT_NEAR(x.x - o.x, o.y - y.y, 1e-3);

        // A touch beside the field is scenery, not a lane.
        int hits = 0;
        a->OnCameraHit.Add(&hits, [&](int32_t, platform::Vec3) { ++hits; });
        const float hitY = h.HitLine();
        // Whole-number test for a window wider than 9:16. At 540 x 960 both sides are 8640, so
        // there is no space beside the field to touch.
        if (c.width * 16 > c.height * 9) {
            h.TouchWorld(a->left->position().x - 1.0f, hitY);
            h.TouchWorld(a->right->position().x + 1.0f, hitY);
            EXPECT_EQ(hits, 0);
        }
        h.TouchWorld(a->lanes[0], hitY);
        // Shows that the listener does hear touches inside the field, which gives the zero above
        // its meaning.
        EXPECT_EQ(hits, 1);
        a->OnCameraHit.Remove(&hits);
    }
}
