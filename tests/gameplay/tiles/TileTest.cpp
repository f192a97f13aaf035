// Tiles and their pool: taps, holds, labels, recycling and growth.
#include <gtest/gtest.h>

#include "gameplay/PlayHarness.h"
#include "gameplay/themes/DefaultTheme.h"
#include "gameplay/themes/GamePlayThemes.h"
#include "gameplay/tiles/TileLabel.h"
#include "gameplay/tiles/TileShort.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/render/SpriteRenderer.h"
#include "support/SessionFixture.h"

TEST(TileLong, LabelCountsTileLengthsBeyondTheFirstRoundedToEvenAndClamped) {
    struct Case {
        float height;
        int32_t n;
    };
    // One tile length is 4.8. A height of 12.0 is 2.5 lengths, so 1.5 lie beyond the first and
    // round to 2. 4.8 itself leaves 0 and is raised to 1, while 62.4 leaves 12 and is cut to 10.
    const Case cases[] = {{4.8f, 1},  {9.6f, 1},   {12.0f, 2},  {21.6f, 4},
                          {31.2f, 6}, {62.4f, 10}, {100.0f, 10}};
    for (const Case& c : cases) EXPECT_EQ(TileLong::BonusForHeight(c.height), c.n) << "height " << c.height;
}

namespace {

// A play screen whose chart is one long tile of three tile lengths, tapped by a held finger.
struct LongTileRun : PlayHarness {
    // Borrowed from the controller's active list. It is null when the front tile is not a long
    // one, which the first test using this harness checks before going on.
    TileLong* tile = nullptr;
    LongTileRun() {
        // The second row, at 5 seconds, gives the controller a tile to move on to; the
        // early-release test waits for that one to be missed.
        SetChart({{0.0f, 1440}, {5.0f}});
        StartAndRelease();
        tile = dynamic_cast<TileLong*>(ctrl->tileActives.front());
    }
    // Holds a finger on the hit line in the tile's lane once the tile reaches it.
    void PressOnHitLine() {
        // A failed ASSERT leaves only this helper, not the calling test, so callers that depend on
        // the press check the tile's state afterwards.
        ASSERT_TRUE(RunUntil([&] { return tile->GetHeight() <= HitLine(); }));
        // The press goes to the hit line rather than to the tile's middle, because the expected
        // fill is measured from that line.
        const platform::Vec2 p = ScreenOf(platform::Vec3(tile->node()->position().x, HitLine(), 0));
        window.Press(p.x, p.y);
        Frame();
    }
};

}  // namespace

TEST(TileLong, HeldFingerFillsTheTileAndFinishesWithItsLabel) {
    LongTileRun r;
    ASSERT_NE(r.tile, nullptr);
    EXPECT_EQ(r.tile->scoreTM->text(), "");
    r.PressOnHitLine();
    ASSERT_TRUE(r.tile->isTapped);
    const float fill0 = r.tile->fill->size.y;
    // The fill spans from the tile's lower edge up to the hit line, plus 2 units.
    EXPECT_NEAR(fill0, r.HitLine() - r.tile->GetHeight() + 2.0f, 0.2f);
    r.Frame(30);
    // 30 frames add 2.4 units, which is 0.08 units a frame.
    EXPECT_NEAR(r.tile->fill->size.y, fill0 + 2.4f, 0.2f) << "the fill follows the climbing camera";
    EXPECT_FALSE(r.tile->isFinish);
    ASSERT_TRUE(r.RunUntil([&] { return r.tile->isFinish; }, 400));
    EXPECT_EQ(r.finished, 1);
    // The tile is 14.4 high, three lengths of 4.8, so two lie beyond the first. The label sits at
    // that same 14.4, the tile's top end.
    EXPECT_EQ(r.tile->scoreTM->text(), "+2");
    EXPECT_FLOAT_EQ(r.tile->scoreTM->node()->localPosition.y, 14.4f);
    EXPECT_FLOAT_EQ(r.tile->sprite->alpha(), 0.2f);
    EXPECT_EQ(r.tile->fill->size, platform::Vec2(0, 0));
    r.window.Release();
    r.Frame();
    // Letting go after the finish must not turn a completed hold into a miss.
    EXPECT_EQ(r.misses, 0);
}

TEST(TileLong, EarlyReleaseNeverFinishesButIsNoMiss) {
    LongTileRun r;
    r.PressOnHitLine();
    r.Frame(10);
    r.window.Release();
    r.Frame();
    EXPECT_TRUE(r.tile->isTileUpped);
    const float fill = r.tile->fill->size.y;
    // At 0.08 units a frame, 200 frames scroll 16 units, more than the tile's 14.4, so a finger
    // still held would have had time to finish it.
    r.Frame(200);
    EXPECT_EQ(r.finished, 0);
    EXPECT_FLOAT_EQ(r.tile->fill->size.y, fill) << "the fill stops";
    // It scrolls away as a tapped tile; the next row is missed, not this one.
    EXPECT_TRUE(r.RunUntil([&] { return r.misses > 0; }));
    EXPECT_NE(r.ctrl->GetTileCurrentHit(), r.tile);
}

TEST(TileLong, InitResetsEverythingAUseLeftBehind) {
    LongTileRun r;
    r.PressOnHitLine();
    ASSERT_TRUE(r.RunUntil([&] { return r.tile->isFinish; }, 400));
    // OnInit is called straight on the finished tile, without a trip through the pool, so the
    // checks below show that OnInit alone does the resetting.
    r.tile->OnInit({0, 50, 0}, {2.7f, 9.6f}, nullptr, 7, 2);
    EXPECT_FALSE(r.tile->isTapped);
    EXPECT_FALSE(r.tile->isFinish);
    EXPECT_FALSE(r.tile->isTileUpped);
    EXPECT_EQ(r.tile->scoreTM->text(), "");
    EXPECT_FLOAT_EQ(r.tile->sprite->alpha(), 1.0f);
    // A fresh fill is a sliver of 0.001, unlike the zero size that a finished tile is left with.
    EXPECT_NEAR(r.tile->fill->size.y, 0.001f, 1e-6);
    EXPECT_NEAR(r.tile->tail->size.y, 9.6f - 2.0f - 2.4f, 1e-5);
    // The top is the new position plus the new height: 50 + 9.6.
    EXPECT_FLOAT_EQ(r.tile->GetTopTile(), 59.6f);
}

TEST(TileShort, TapFinishesAtOnceAndFades) {
    PlayHarness h;
    h.SetEvenChart(2);
    h.StartAndRelease();
    TileData* t = h.ctrl->tileActives.front();
    // The cast confirms that the even chart yields short tiles; the checks after the tap would
    // mean little on a long one.
    ASSERT_NE(dynamic_cast<TileShort*>(t), nullptr);
    h.Tap(*t);
    EXPECT_TRUE(t->isTapped);
    EXPECT_TRUE(t->isFinish);
    EXPECT_EQ(h.finished, 1);
    EXPECT_FLOAT_EQ(t->sprite->alpha(), 0.2f);
}

TEST(TilePool, CachesSevenOfEachAndGrowsByOneWhenDry) {
    PlayHarness h;
    TilePool* pool = h.screen.pool;
    pool->CachePoolTileForNewGame(nullptr);
    EXPECT_EQ(pool->poolTileShort.size(), 7u);
    EXPECT_EQ(pool->poolTileLong.size(), 7u);
    // Seven short and seven long make 14, so nothing had been created before this call.
    EXPECT_EQ(pool->tilesCreated(), 14);
    std::vector<TileData*> taken;
    for (int i = 0; i < 7; ++i) taken.push_back(pool->GetTileShort());
    // Taking cached tiles must not raise the count; only the eighth request, with the queue empty,
    // creates one.
    EXPECT_EQ(pool->tilesCreated(), 14);
    EXPECT_TRUE(pool->poolTileShort.empty());
    TileData* extra = pool->GetTileShort();
    EXPECT_EQ(pool->tilesCreated(), 15) << "one more, made when the queue was empty";
    EXPECT_NE(dynamic_cast<TileShort*>(extra), nullptr);
    // The extra tile goes straight to the caller and leaves nothing behind in the queue. It is not
    // recycled below, so the order check sees just the seven taken tiles.
    EXPECT_TRUE(pool->poolTileShort.empty());

    // Oldest idle tile first.
    for (TileData* t : taken) pool->RecycleTile(t);
    EXPECT_EQ(pool->GetTileShort(), taken[0]);
    EXPECT_EQ(pool->GetTileShort(), taken[1]);
}

TEST(TilePool, RecyclesShortTilesToTheirQueueAndEveryOtherTileToTheLongOne) {
    PlayHarness h;
    // The start comes first so that the pool has a wrong-tile template to copy; without one
    // GetTileWrong returns null, as the partial-theme test shows.
    h.ctrl->OnGamePlayStart();
    TilePool* pool = h.screen.pool;
    struct Case {
        const char* what;
        TileData* tile;
        size_t shortAfter, longAfter;
    };
    TileData* s = pool->GetTileShort();
    TileData* l = pool->GetTileLong();
    // The sizes are read after both tiles were taken out, so each recycle shows up as one more.
    const size_t s0 = pool->poolTileShort.size(), l0 = pool->poolTileLong.size();
    const Case cases[] = {
        {"short", s, s0 + 1, l0},
        {"long", l, s0 + 1, l0 + 1},
        {"wrong", pool->GetTileWrong(), s0 + 1, l0 + 2},
    };
    // The rows build on each other and must run in order: the wrong tile expects l0 + 2 because
    // the long tile went back just before it.
    for (const Case& c : cases) {
        pool->RecycleTile(c.tile);
        EXPECT_EQ(pool->poolTileShort.size(), c.shortAfter) << c.what;
        EXPECT_EQ(pool->poolTileLong.size(), c.longAfter) << c.what;
        EXPECT_EQ(c.tile->node()->parent(), pool->poolTf) << c.what;
        EXPECT_EQ(c.tile->node()->localPosition, platform::Vec3::zero()) << c.what;
    }
}

TEST(TilePool, ThemeWithoutShortTemplateKeepsTheScenesDefault) {
    PlayHarness h;
    TilePool* pool = h.screen.pool;
    TileData* sceneShort = pool->_tileShort;
    platform::Node* themeNode = platform::Node::Create("PartialTheme");
    auto* theme = themeNode->AddComponent<GamePlayThemes>();
    // This theme offers a long and a start template only. The long one must replace the scene's,
    // while the missing short one must not wipe out the scene's.
    theme->tileDatas = {DefaultTheme::MakeTemplate(themeNode, &DefaultTheme::BuildLongTile),
                        DefaultTheme::MakeTemplate(themeNode, &DefaultTheme::BuildStartTile)};
    pool->CachePoolTileForNewGame(theme);
    EXPECT_EQ(pool->_tileShort, sceneShort);
    EXPECT_EQ(pool->_tileLong, theme->tileDatas[0]);
    EXPECT_NE(pool->GetTileStart(), nullptr);
    EXPECT_EQ(pool->GetTileWrong(), nullptr) << "no wrong template anywhere yet";
    EXPECT_NE(dynamic_cast<TileShort*>(pool->GetTileShort()), nullptr);
}

TEST(ThemeSetting, UnknownThemeLoadsTheDefaultUnderTheAskedName) {
    PlayHarness h;
    ThemeSetting* themes = h.screen.themes;
    testsupport::SetSong(h.run.record, "Song", "no-such-theme");
    themes->OnInitTheme();
    ASSERT_NE(themes->currentTheme, nullptr);
    EXPECT_EQ(themes->currentTheme->node()->name, "no-such-theme");
    // The fallback has to bring a full set, including the short and wrong templates that the
    // partial theme above lacked.
    EXPECT_NE(themes->currentTheme->GetTileData<TileShort>(), nullptr);
    EXPECT_NE(themes->currentTheme->GetTileData<TileWrong>(), nullptr);
    testsupport::SetSong(h.run.record, "Song", "");
    themes->OnInitTheme();
    EXPECT_EQ(themes->currentTheme->node()->name, "normal");
}
