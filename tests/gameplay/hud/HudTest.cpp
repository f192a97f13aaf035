// The heads-up display on a running play screen: score and perfect streak, long tiles, the title
// card, and bonus diamonds from placing to collecting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "gameplay/PlayHarness.h"
#include "gameplay/hud/BonusController.h"
#include "gameplay/hud/GUIScore.h"
#include "gameplay/hud/GUISong.h"
#include "gameplay/hud/GUIStartInGame.h"
#include "gameplay/hud/PerfectGroup.h"
#include "gameplay/hud/StepBox.h"
#include "gameplay/tiles/TileBonus.h"
#include "gameplay/tiles/TileLabel.h"
#include "gameplay/tiles/TileShort.h"
#include "platform/assets/Resources.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"
#include "platform/render/UiWalker.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/LocalPlaySession.h"
#include "session/SessionGameData.h"
#include "session/SessionRun.h"
#include "support/RenderHarness.h"
#include "support/SessionFixture.h"
#include "support/TempDir.h"
#include "ui/VisualState.h"
#include "ui/widgets/StarCrowState.h"
#include "ui/widgets/StarCrownLayout.h"

namespace {

// Plays on a live screen built by the harness. h is declared first because score and perfect are
// read out of its HUD while the members are being initialized, in declaration order.
struct Hud : testing::Test {
    PlayHarness h;
    GUIScore* score = h.screen.hud.score;
    PerfectGroup* perfect = h.screen.hud.perfect;

    std::string Combo() const { return perfect->combo->text(); }
    // The streak is read from the run's record and Combo() from the label, so a test can tell when
    // the stored number and the shown text part ways.
    int Streak() const { return h.run.record.perfectStreak; }
    // Taps the next tile once its bottom edge is `above` units over the hit line (negative: below).
    void TapAt(float above) {
        // Tiles move down, so the wait ends on the first frame whose height is below the chosen
        // mark. An ASSERT here leaves only this helper; the calling test carries on to its own
        // checks.
        TileData* t = h.ctrl->GetTileCurrentHit();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(h.RunUntil([&] { return t->GetHeight() < h.HitLine() + above; }));
        h.Tap(*t);
        ASSERT_TRUE(t->isTapped);
    }
    // One unit past the line is inside the perfect window, which opens when the bottom edge has
    // crossed the hit line and closes one tile length later. One unit before the line is still
    // outside it, so Early() scores but breaks the streak.
    void Perfect() { TapAt(-1.0f); }
    void Early() { TapAt(1.0f); }
};

}  // namespace

// Each tap is worth one point plus the table's bonus for the streak it reaches. With 10 points
// from a streak of 2, the perfects give 1, then 1 + 10 = 12 in total, then 23. After the miss the
// streak restarts, so the next perfect adds 1 (24), the one after it 11 (35), and the early tap 1
// (36).
TEST_F(Hud, StreakShowsFromTheSecondPerfectAndAMissClearsIt) {
    h.SetEvenChart(20);
    score->listCombo = {0, 2};
    score->listScore = {0, 10};
    h.StartAndRelease();
    EXPECT_EQ(score->CurrentScore(), 0) << "the start tile scores nothing";

    struct Step {
        const char* what;
        std::string combo;
        int streak, score, look;
    };
    // The columns are the combo label, the streak, the running total and the judgement's visual
    // state. State 1 is the look of a perfect and 0 that of the early tap; a miss leaves the
    // previous look alone.
    const Step steps[] = {
        {"perfect", "", 1, 1, 1},     // the first perfect shows no number
        {"perfect", "X1", 2, 12, 1},  // the second "X1", and the table's bonus from a streak of 2
        {"perfect", "X2", 3, 23, 1}, {"miss", "", 0, 23, 1},  // the judgement stays, the streak label goes
        {"perfect", "", 1, 24, 1},   {"perfect", "X1", 2, 35, 1}, {"early", "", 0, 36, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The miss is raised as an event instead of letting a tile run past, so the chart's next
        // tile stays available for the following step.
        if (std::string(s.what) == "miss")
            GamePlayCtrl::OnGameMissTile.Raise();
        else if (std::string(s.what) == "early")
            Early();
        else
            Perfect();
        EXPECT_EQ(Combo(), s.combo);
        EXPECT_EQ(Streak(), s.streak);
        EXPECT_EQ(score->CurrentScore(), s.score);
        EXPECT_EQ(score->scoreTM->text(), std::to_string(s.score));
        EXPECT_EQ(perfect->visualState->state, s.look);
    }
    // Seven steps, but the miss is not a tapped tile, which leaves six. The best streak of 3 comes
    // from before the miss and outlives it.
    EXPECT_EQ(h.run.record.totalTile, 6);
    EXPECT_EQ(h.run.record.score, 36);
    EXPECT_EQ(score->bestPerfectStreak, 3);
    EXPECT_TRUE(perfect->status->node()->activeSelf());
    h.RunSeconds(1.2f);  // punch, hold, fade
    EXPECT_EQ(perfect->status->alpha(), 0.0f);
}

// Same chart, two endings. The tap itself earns 1 point in both; the extra 2 arrive only when the
// tile is held until it finishes, giving 3 against 1.
TEST(HudLongTile, HeldToItsEndAddsItsLengthsReleasedEarlyOnlyItsTap) {
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "held" : "released early");
        PlayHarness run;
        // Three tile lengths: "+2" when finished.
        run.SetChart({{0.0f, 3 * 480}, {6.0f, 480}});
        run.StartAndRelease();
        TileData* tile = run.ctrl->GetTileCurrentHit();
        // Guards the setup: if the chart row did not become a long tile, both endings would be
        // checking something else.
        ASSERT_NE(dynamic_cast<TileLong*>(tile), nullptr);
        ASSERT_TRUE(run.RunUntil([&] { return tile->GetHeight() < run.HitLine(); }));
        run.Press(*tile);
        run.Frame();
        ASSERT_TRUE(tile->isTapped);
        if (hold) {
            ASSERT_TRUE(run.RunUntil([&] { return tile->isFinish; }, 60 * 5));
        }
        // The tile has moved since the press, so the release point is worked out again from its
        // present position.
        const platform::Vec2 p = run.ScreenOf(*tile);
        run.window.Release(p.x, p.y);
        // The extra frames give a wrongly continued hold time to finish, so the released tile's
        // isFinish staying false means something.
        run.Frame(60);
        EXPECT_EQ(tile->isFinish, hold);
        EXPECT_EQ(run.screen.hud.score->CurrentScore(), hold ? 1 + 2 : 1);
    }
}

TEST_F(Hud, TitleCardShowsTheSongUntilTheStartTileIsReleased) {
    GUISong* title = h.screen.hud.title;
    EXPECT_EQ(title->songNameUI->text(), "SONG: ") << "a run without a song";
    // The card was filled before the record had a song, so Show() is called again to take up the
    // new name.
    testsupport::SetSong(h.run.record, "Tiny");
    title->Show();
    EXPECT_EQ(title->songNameUI->text(), "SONG: Tiny");
    EXPECT_EQ(title->highScoreUI->text(), "BEST: 0");
    EXPECT_TRUE(title->bg->activeSelf());

    h.SetEvenChart(4);
    h.StartAndRelease();
    EXPECT_FALSE(title->bg->activeSelf());
    EXPECT_FALSE(title->songNameUI->node()->activeSelf());
}

// Uses a session's own run in place of the harness's. The locals are destroyed in reverse order,
// so the harness goes first, while the run it points to and the record behind that run still
// exist.
TEST(HudOfTheSession, TheServicesRunNamesTheCardAndTakesTheCounts) {
    TempDataDir data;  // the run is counted in the preferences
    SessionGameData record;
    testsupport::SetSong(record, "Ode to Joy");
    SessionRun run(record);
    PlayHarness h(1, &run);
    EXPECT_EQ(h.screen.hud.title->songNameUI->text(), "SONG: Ode to Joy");
    h.ctrl->isAutoMode = true;
    h.SetEvenChart(10);
    // The parsed-chart event is raised by hand after the chart is set; the star thresholds are
    // worked out from the rows it carries, so it has to come before play starts.
    GamePlayCtrl::OnNoteParsed.Raise(h.ctrl->list_group_notes);
    h.StartAndRelease();
    ASSERT_TRUE(h.RunUntil([&] { return h.screen.hud.Star() == 3; }));
    EXPECT_EQ(record.star, 3);
    EXPECT_EQ(record.totalTile, h.tapped - 1);  // the start tile is no score
    EXPECT_EQ(record.score, h.screen.hud.Score());
    EXPECT_EQ(h.run.record.totalTile, 0) << "the harness's own run is not played";
    EXPECT_EQ(platform::PlayerPrefs::GetInt("song_start_count"), 1);
}

// Ten rows put the first three stars at 3, 6 and 10 taps. The start tile is one of those taps, so
// the third star arrives with nine scored tiles.
TEST_F(Hud, StarsFollowTheParsedChartAndReachTheRun) {
    SessionGameData& session = h.run.record;
    h.ctrl->isAutoMode = true;
    h.SetEvenChart(10);
    GamePlayCtrl::OnNoteParsed.Raise(h.ctrl->list_group_notes);
    GUIStartInGame* stars = h.screen.hud.stars;
    EXPECT_EQ(stars->starPos[3], 10);
    h.StartAndRelease();
    ASSERT_TRUE(h.RunUntil([&] { return stars->currentStar == 3; }));
    EXPECT_EQ(session.star, 3);
    EXPECT_EQ(session.totalTile, stars->currentTileTapped - 1);  // the start tile is no score
    EXPECT_EQ(session.score, session.totalTile);                 // no table: a point a tap
    EXPECT_TRUE(stars->starVS->node()->activeSelf());
    EXPECT_EQ(stars->starVS->state, 2);
}

// ---- Bonus diamonds

TEST(BonusRules, ChanceAndLane) {
    struct Case {
        float percent;
        int r;
        bool placed;
    };
    // A roll wins when r is below percent times 1000: 5% gives a limit of 50, so 49 wins and 50
    // does not. At 100% even 999 wins, and at 0% even 0 loses.
    const Case cases[] = {{0.05f, 0, true},    {0.05f, 49, true}, {0.05f, 50, false},
                          {0.05f, 999, false}, {1.0f, 999, true}, {0.0f, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(BonusController::Roll(c.percent, c.r), c.placed) << c.percent << " " << c.r;
    // The bonus sits two lanes over, wrapping round the four lanes: lane 3 gives 3 + 2 = 5, which
    // wraps to 1.
    EXPECT_EQ(BonusController::BonusLane(0), 2);
    EXPECT_EQ(BonusController::BonusLane(1), 3);
    EXPECT_EQ(BonusController::BonusLane(2), 0);
    EXPECT_EQ(BonusController::BonusLane(3), 1);
}

namespace {

// Wires a bonus controller to a single hand-made row, without a play screen. The engine is
// declared first so that it exists before the node members are created.
struct Bonus : testing::Test {
    platform::Engine engine;
    LocalPlaySession run;
    platform::Node* bonusNode = platform::Node::Create("Bonus");
    TileBonus* bonus = bonusNode->AddComponent<TileBonus>();
    platform::Node* rowNode = platform::Node::Create("Row");
    TileShort* row = rowNode->AddComponent<TileShort>();
    BonusController* ctrl = platform::Node::Create("Ctrl")->AddComponent<BonusController>();

    void SetUp() override {
        bonus->sprite = bonusNode->AddComponent<platform::SpriteRenderer>();
        bonus->sprite->size = {2.4f, 2.4f};
        // The bonus starts hidden because Check() reports a placement only when the call turns it
        // from inactive to active.
        bonusNode->SetActive(false);
        ctrl->tileBonus = bonus;
        // A certain roll takes chance out of it, leaving the row count and the earliest allowed
        // row to decide.
        ctrl->percent = 1.0f;
        bonus->session = ctrl->session = &run;
        rowNode->localPosition = {1.5f, 40.0f, 0};
        row->tileSize = {2.7f, 4.8f};
        engine.Frame();
    }
    // Offers the row in lane 1. noteIndex counts from one, so it is one more than the row's index
    // in the chart. A bonus that was already showing gives false, even though it is still active
    // afterwards.
    bool Check(int32_t noteIndex) {
        const bool before = ctrl->IsActiveTileBonus();
        ctrl->CheckBonusTile(*row, noteIndex, 1);
        return !before && ctrl->IsActiveTileBonus();
    }
};

}  // namespace

TEST_F(Bonus, FirstBonusOnTheFiftiethRowThenFiftyMoreRows) {
    // Forty-nine rows are refused and the fiftieth is accepted, which also sets the count back to
    // 0.
    for (int32_t i = 1; i < 50; ++i) ASSERT_FALSE(Check(i)) << i;
    ASSERT_TRUE(Check(50));
    EXPECT_EQ(bonus->note_index, 50);
    EXPECT_EQ(bonus->lane, 3);  // two lanes over from lane 1
    EXPECT_FLOAT_EQ(bonus->GetHeight(), 40.0f);
    EXPECT_EQ(ctrl->bonusCount, 0);

    // While it is shown, rows keep counting but no second bonus comes.
    for (int32_t i = 51; i < 120; ++i) EXPECT_FALSE(Check(i));
    EXPECT_EQ(bonus->note_index, 50);
    // Rows 51 to 119 are 69 calls. Row 120 then makes 70, already past the fifty needed, so a
    // bonus comes at once after the removal.
    EXPECT_EQ(ctrl->bonusCount, 69);
    ctrl->RemoveBonusTile();
    EXPECT_FALSE(ctrl->IsActiveTileBonus());
    EXPECT_TRUE(Check(120)) << "the count carried over while it was shown";
}

TEST_F(Bonus, RowsBeforeTheTenthNeverCarryOne) {
    // A count far beyond fifty removes that condition, so only the earliest-row rule can refuse
    // row 9.
    ctrl->bonusCount = 1000;
    EXPECT_FALSE(Check(9));  // the row of index 8
    EXPECT_TRUE(Check(10));  // the row of index 9
}

TEST_F(Bonus, NoChanceNoBonus) {
    ctrl->percent = 0.0f;
    // The loop goes well past fifty rows, so the refusals come from the roll and not from the
    // count.
    for (int32_t i = 1; i < 300; ++i) ASSERT_FALSE(Check(i));
}

TEST(BonusOnTheTrack, ADualPartnerRemovesTheBonusBesideItsRow) {
    PlayHarness h;
    std::vector<Row> rows;
    for (int i = 0; i < 60; ++i) rows.push_back({static_cast<float>(i) * 0.5f, 240});
    rows[50].time = rows[49].time;  // rows 49 and 50 make a dual row
    h.SetChart(rows, 240);
    BonusController* bonus = h.ctrl->bonusController;
    h.ctrl->isAutoMode = true;
    h.StartAndRelease();
    bonus->percent = 1.0f;
    // Waits until the row at index 50 has been placed as well, since it is the partner's arrival
    // that removes the bonus. note_index keeps its value after the removal and so proves that a
    // bonus had been there.
    ASSERT_TRUE(h.RunUntil([&] { return h.ctrl->currentNoteData > 50; }));
    // The 50th placed row (index 49) got the bonus; its partner took it away.
    EXPECT_EQ(bonus->tileBonus->note_index, 50);
    EXPECT_FALSE(bonus->IsActiveTileBonus());
    // Taking the bonus away must not count as a missed tile.
    EXPECT_EQ(h.misses, 0);
}

TEST(BonusOnTheTrack, TappingItCountsADiamondAndTheCounterShowsIt) {
    PlayHarness h;
    std::vector<Row> rows;
    for (int i = 0; i < 80; ++i) rows.push_back({static_cast<float>(i) * 0.5f, 240});
    h.SetChart(rows, 240);
    BonusController* bonus = h.ctrl->bonusController;
    h.ctrl->isAutoMode = true;  // the bonus taps itself on the hit line too
    h.StartAndRelease();
    bonus->percent = 1.0f;
    EXPECT_FALSE(bonus->collectDiamondGroup->activeSelf());
    EXPECT_EQ(bonus->collectDiamondText->text(), "0");
    ASSERT_TRUE(h.RunUntil([&] { return bonus->tileBonus->isTapped; }));
    EXPECT_EQ(h.screen.hud.DiamondCollected(), 1);
    EXPECT_EQ(bonus->collectDiamondText->text(), "1");
    EXPECT_TRUE(bonus->collectDiamondGroup->activeSelf());
    EXPECT_TRUE(bonus->tileBonus->collectText->activeSelf());
    // It rides with the camera while it fades, then hides.
    EXPECT_EQ(bonus->tileBonus->node()->parent(), h.screen.camera->node());
    h.RunSeconds(0.35f);
    // Two taps are left out of the record: the start tile and the bonus.
    EXPECT_FALSE(bonus->IsActiveTileBonus());
    // The score ignores the bonus tile; the star progress counts it.
    EXPECT_EQ(h.run.record.totalTile, h.tapped - 2);
    EXPECT_EQ(h.screen.hud.stars->currentTileTapped, h.tapped);
}

// ---- The steps of the progress bar

TEST(StarStrip, AStepLightsItsOwnKindAndPunches) {
    platform::Engine engine;
    // Four separate sprite objects, so comparing pointers shows exactly which picture was chosen,
    // and a crown step using the star pair would be caught.
    auto starOn = std::make_shared<platform::Sprite>(), starOff = std::make_shared<platform::Sprite>();
    auto crownOn = std::make_shared<platform::Sprite>(), crownOff = std::make_shared<platform::Sprite>();
    platform::Node* n = platform::Node::Create("Step");
    auto* box = n->AddComponent<StepBox>();
    box->type = StepBox::TYPE::CROWN;
    box->starActive = starOn;
    box->starDeactive = starOff;
    box->crownActive = crownOn;
    box->crownDeactive = crownOff;
    box->icon = n->AddComponent<platform::Image>();
    engine.Frame();  // Start resets it
    EXPECT_EQ(box->icon->sprite, crownOff);
    box->Active();
    EXPECT_EQ(box->icon->sprite, crownOn);
    engine.RunFrames(5);
    EXPECT_NE(n->localScale, platform::Vec3::one()) << "punching";
    // The punch lasts 0.5 s in all, so 0.6 s is past its end, and the scale must be back to
    // exactly one.
    engine.RunSeconds(0.6f);  // twice 0.25 s, there and back
    EXPECT_EQ(n->localScale, platform::Vec3::one());
    box->ResetStep();
    EXPECT_EQ(box->icon->sprite, crownOff);
}

TEST(StarPop, TheFirstStarLightsOneStarOnly) {
    // The pop's star pictures, from the built content.
    platform::InstallDesktopGraphics();
    platform::Resources::SetRootForTesting(std::filesystem::path(TILES_BINARY).parent_path() / "assets");
    // The destructor puts the asset root back even when an ASSERT returns early. It is declared
    // before the harness, so the harness is destroyed while the root is still set.
    struct Restore {
        ~Restore() { platform::Resources::SetRootForTesting({}); }
    } restore;
    PlayHarness h;
    GUIStartInGame* stars = h.screen.hud.stars;
    const auto lit = platform::Resources::Load<platform::Sprite>("art/icons/star");
    const auto dim = platform::Resources::Load<platform::Sprite>("art/icons/star_empty");
    // Without both pictures the comparisons below could match null with null and pass. They
    // compare pointers, so they also rely on Load returning the same object for the same path.
    ASSERT_TRUE(lit && dim);
    h.ctrl->isAutoMode = true;
    // Nine rows divide evenly into thirds, so the stars fall at 3, 6 and 9 taps.
    h.SetEvenChart(9);
    GamePlayCtrl::OnNoteParsed.Raise(h.ctrl->list_group_notes);
    h.StartAndRelease();
    ASSERT_TRUE(h.RunUntil([&] { return stars->currentStar == 1; }));
    ASSERT_EQ(stars->start_crowns.size(), 3u);
    EXPECT_EQ(stars->start_crowns[0]->sprite, lit);
    EXPECT_EQ(stars->start_crowns[1]->sprite, dim);
    EXPECT_EQ(stars->start_crowns[2]->sprite, dim);
    ASSERT_TRUE(h.RunUntil([&] { return stars->currentStar == 2; }));
    EXPECT_EQ(stars->start_crowns[1]->sprite, lit);
    EXPECT_EQ(stars->start_crowns[2]->sprite, dim);
}

namespace {

// Window-pixel boxes of the display's parts, by node name.
struct ScreenBoxes : platform::UiWalker {
    struct Box {
        float left, top, right, bottom;
    };
    std::map<std::string, Box> boxes;
    void Visit(const platform::UiElement& e) override {
        // Two opposite corners are transformed and then sorted, because the mapping to the window
        // may flip an axis and Overlap() needs left below right and top below bottom. Nodes
        // sharing a name overwrite one another; the last one visited stays.
        const platform::Rect& r = e.rect;
        const platform::Vec2 a = e.toScreen.Apply({r.x, r.y}),
                             b = e.toScreen.Apply({r.x + r.width, r.y + r.height});
        boxes[e.node->name] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                               std::max(a.y, b.y)};
    }
    // The comparisons are strict, so boxes that merely touch, such as one ending at 100 and the
    // next starting at 100, do not overlap.
    static bool Overlap(const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
};

}  // namespace

TEST(HudLayout, StaysOverThePlayFieldWithoutOverlapsAtAnyWindowShape) {
    for (const auto& [w, h] :
         {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{540, 1170}, std::pair{1000, 1000}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        PlayHarness game(1, nullptr, w, h);
        game.SetEvenChart(4);
        // Play is begun but the start tile is not released, which keeps the title card on screen
        // to be measured.
        game.ctrl->OnGamePlayStart();
        game.Frame();
        // The judgement and the star pop show later; place them too.
        game.screen.hud.perfect->status->node()->SetActive(true);
        game.screen.hud.stars->starVS->node()->SetActive(true);
        game.screen.hud.bonus->collectDiamondGroup->SetActive(true);
        ScreenBoxes walk;
        walk.Walk(*game.screen.hud.canvas, w, h);
        // The field's edges are world positions, converted to window pixels so that they can be
        // compared with the boxes.
        const float fieldLeft = game.ScreenOf(game.align()->left->position()).x;
        const float fieldRight = game.ScreenOf(game.align()->right->position()).x;
        for (const char* part :
             {"Score", "Status", "Combo", "Stars", "Diamonds", "SongTitle", "StarReached"}) {
            // Must come before the lookup: operator[] on a map would insert an all-zero box for an
            // unknown name, which could slip through the later checks. The bounds below allow one
            // pixel of slack.
            ASSERT_TRUE(walk.boxes.count(part)) << part;
            const auto& b = walk.boxes[part];
            EXPECT_GE(b.left, fieldLeft - 1) << part;
            EXPECT_LE(b.right, fieldRight + 1) << part;
            EXPECT_GE(b.top, -1) << part;
            EXPECT_LE(b.bottom, h + 1) << part;
        }
        // What shows together never overlaps: the card before the start, the judgement after it.
        for (const char* part : {"Status", "SongTitle", "StarReached", "Diamonds"})
            EXPECT_FALSE(ScreenBoxes::Overlap(walk.boxes["Score"], walk.boxes[part])) << part;
        EXPECT_FALSE(ScreenBoxes::Overlap(walk.boxes["Status"], walk.boxes["StarReached"]));
        EXPECT_FALSE(ScreenBoxes::Overlap(walk.boxes["Combo"], walk.boxes["StarReached"]));
    }
}

TEST(HudText, LongTitlesShrinkToTheirBoxAndStartStaysInsideItsTile) {
    RenderHarness render;  // fonts
    platform::Node* n = platform::Node::Create("Name");
    auto* text = n->AddComponent<platform::Text>();
    text->SetFontSize(64);
    text->SetFontStyle(1);
    text->SetShrinkToFit(true);
    text->SetText("SONG: Twinkle, Twinkle, Little Star");
    const float natural = text->preferredWidth();
    // Makes sure the title really is too wide for the 840 box; otherwise no shrinking would be
    // needed and the next checks would say nothing.
    ASSERT_GT(natural, 840.0f);
    const float fitted = text->FittedFontSize(840);
    EXPECT_LT(fitted, 64.0f);
    // Width is taken to scale with font size: a natural width of 1050 at size 64 would need 51.2
    // or less, as 1050 * 51.2 / 64 = 840.
    EXPECT_LE(natural * fitted / 64.0f, 840.0f);
    text->SetText("SONG: Ode to Joy");
    EXPECT_FLOAT_EQ(text->FittedFontSize(840), 64.0f) << "a title that fits keeps its size";
    // With shrinking off, the same overlong title keeps its full size.
    text->SetShrinkToFit(false);
    text->SetText("SONG: Twinkle, Twinkle, Little Star");
    EXPECT_FLOAT_EQ(text->FittedFontSize(840), 64.0f);

    PlayHarness game;
    game.SetEvenChart(4);
    game.ctrl->OnGamePlayStart();
    TileStart* start = game.startTile();
    ASSERT_NE(start->mark, nullptr);
    platform::SpriteRenderer* word = start->mark->GetComponent<platform::SpriteRenderer>();
    ASSERT_NE(word, nullptr);
    EXPECT_GT(word->size.x, 0.0f);
    // The word may take up to 80% of the tile's width, with a little room for float rounding. The
    // check above it rules out a zero-width word, which would fit trivially.
    EXPECT_LE(word->size.x, start->GetSize().x * 0.8f + 1e-4f);
}
