/*
 * Checks how a song's notes become the rows of tiles that are tapped in play. GroupMidiNotes is
 * first driven alone, with hand-made notes kept in a NoteStore and a chart whose tick length is
 * set by hand; later tests start from MIDI bytes, through SongChart::Build and then
 * GamePlayCtrl::OnInitMidiFile, which also logs and raises OnNoteParsed. Rows refer to the notes
 * in the store instead of copying them, so a store has to outlive the chart built on it.
 * OnNoteParsed is static, so handlers are added under the address of a local and removed under the
 * same address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "gameplay/chart/GamePlayConfig.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "platform/core/Log.h"
#include "support/MidiBuilder.h"

using testmidi::MidiBuilder;

namespace {

// The default of 48 ticks is one whole tile in SampleChart, well over the half tile at which a
// silent partner row appears, so tests that give just a time get plain rows.
struct N {
    float time;
    int ticks = 48;
};

// The notes live in the test's store.
std::vector<NoteRef> Notes(NoteStore& store, const std::vector<N>& wanted) {
    // The references come back in input order, unsorted, so a test can hand GroupMidiNotes a
    // shuffled list. They are taken while the store is still growing, which relies on Add leaving
    // earlier notes where they are.
    std::vector<NoteRef> out;
    for (const N& s : wanted) {
        NoteData* n = store.Add();
        n->timeAppear = s.time;
        n->totalTick = s.ticks;
        out.push_back(n);
    }
    return out;
}

// A chart with tiles of 0.5 s: tickPerTile 48 at 96 ticks per second.
SongChart SampleChart(int tickPerTile = 48) {
    SongChart c;
    // The tick length stays fixed whatever tickPerTile is: 48 ticks last 0.5 s, while with 47 a
    // tile lasts slightly less. Tests on tick limits can therefore change the tile without moving
    // the notes in time.
    c.tickDuration = 0.5f / 48.0f;
    c.tickPerTile = tickPerTile;
    c.isMidiSound = true;
    return c;
}

// Dereferences the optional notes, so it suits charts made by GroupMidiNotes and not those of
// recording mode, where the optional is unset. A silent partner row would show up here as an empty
// list.
std::vector<std::vector<float>> RowTimes(const SongChart& c) {
    std::vector<std::vector<float>> rows;
    for (const auto& r : c.list_group_notes) {
        std::vector<float> t;
        for (const auto& n : *r.notes) t.push_back(n->timeAppear);
        rows.push_back(t);
    }
    return rows;
}

}  // namespace

// A row takes notes up to 0.8 of a tile after its first note, here 0.8 x 0.5 s = 0.4 s. With notes
// at 0, 0.35 and 0.7, the last is within 0.4 of its neighbour but 0.7 from the first, so it opens
// a new row; measuring from the previous note would chain all three together.
TEST(GroupMidiNotes, RowsTakeNotesWithinReachOfTheirFirstNote) {
    struct Case {
        const char* name;
        std::vector<N> notes;
        std::vector<std::vector<float>> rows;
    };
    const std::vector<Case> cases = {
        {"0.5 is past reach", {{0.0f}, {0.3f}, {0.5f}}, {{0.0f, 0.3f}, {0.5f}}},
        {"measured from the first note only", {{0.0f}, {0.35f}, {0.7f}}, {{0.0f, 0.35f}, {0.7f}}},
        {"unsorted input", {{0.7f}, {0.0f}, {0.35f}}, {{0.0f, 0.35f}, {0.7f}}},
        {"reach is inclusive", {{1.0f}, {1.0f + 0.5f / 48.0f * 48.0f * 0.8f}}, {{1.0f, 1.4f}}},
        {"one note", {{2.0f}}, {{2.0f}}},
        {"no notes", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteStore store;
        SongChart chart = SampleChart();
        chart.GroupMidiNotes(Notes(store, c.notes));
        // Fatal on purpose: the loop below reads fields row by row and says little once the number
        // of rows is wrong.
        ASSERT_EQ(chart.list_group_notes.size(), c.rows.size());
        EXPECT_EQ(RowTimes(chart), c.rows);
        for (const auto& row : chart.list_group_notes) {
            EXPECT_EQ(row.timeAppearGroup, row.notes->front()->timeAppear);
            EXPECT_EQ(row.mainNote->timeAppear, row.timeAppearGroup);
            EXPECT_EQ(row.mainNote->pitch, 60);
        }
    }
}

// A row's length comes from the gap to the next row and not from its notes, which are 48 ticks
// each here. The gap of 0.75 s gives 0.75 / (0.5 / 48) = 72 ticks and that of 1.25 s gives 120.
// The last row has no next one, so it falls back to tickPerTile.
TEST(GroupMidiNotes, EachRowReachesTheNextAndTheLastIsOneTile) {
    NoteStore store;
    SongChart chart = SampleChart();
    chart.GroupMidiNotes(Notes(store, {{0.0f}, {0.75f}, {2.0f}}));
    const auto& rows = chart.list_group_notes;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mainNote->duration, 0.75f);
    EXPECT_EQ(rows[0].mainNote->totalTick, 72);
    EXPECT_FALSE(chart.IsShortTile(rows[0]));  // 72 > 54 ticks
    EXPECT_EQ(rows[1].mainNote->totalTick, 120);
    EXPECT_EQ(rows[2].mainNote->totalTick, 48);
    EXPECT_EQ(rows[2].mainNote->duration, 48.0f * chart.tickDuration);
    EXPECT_TRUE(chart.IsShortTile(rows[2]));
    // One tile length of 48 ticks is drawn 4.8 units high, the scale used by the height and speed
    // checks in the play tests too.
    EXPECT_EQ(chart.TileHeight(rows[2]), 4.8f);
}

// The two gaps tell the rounding modes apart. 0.625 / 0.25 = 2.5 must give 2, where rounding half
// up would give 3; 0.875 / 0.25 = 3.5 must give 4, where cutting off the fraction would give 3.
// These times are exact in binary, so the halves really are halves.
TEST(GroupMidiNotes, RowLengthRoundsHalfToEven) {
    NoteStore store;
    SongChart chart = SampleChart(1);
    chart.tickDuration = 0.25f;  // gaps of 2.5 and 3.5 ticks
    chart.GroupMidiNotes(Notes(store, {{0.0f}, {0.625f}, {1.5f}, {100.0f}}));
    EXPECT_EQ(chart.list_group_notes[0].mainNote->totalTick, 2);
    EXPECT_EQ(chart.list_group_notes[1].mainNote->totalTick, 4);
}

// A row holding a note of at most tickPerTile / 2 ticks is followed by an extra row with an empty
// note list. The division is on integers: 47 / 2 = 23, so 23 ticks gets a partner and 24 does not.
// One short note is enough, as the row of 25 and 24 ticks shows. Three one-tick notes give five
// rows, because the last one gets no partner.
TEST(GroupMidiNotes, ShortNotesGetASilentPartnerExceptInTheLastRow) {
    struct Case {
        const char* name;
        int tickPerTile;
        std::vector<N> notes;
        std::vector<bool> silent;  // per resulting row: is it a silent partner
    };
    const std::vector<Case> cases = {
        {"long notes only", 48, {{0.0f, 25}, {1.0f, 48}, {2.0f, 30}}, {false, false, false}},
        {"half a tile exactly", 48, {{0.0f, 25}, {0.1f, 24}, {1.0f, 48}}, {false, true, false}},
        {"odd tickPerTile halves down",
         47,
         {{0.0f, 23}, {1.0f, 24}, {2.0f, 48}},
         {false, true, false, false}},
        {"last row never", 48, {{0.0f, 48}, {1.0f, 1}}, {false, false}},
        {"every row but the last", 48, {{0.0f, 1}, {1.0f, 1}, {2.0f, 1}}, {false, true, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteStore store;
        SongChart chart = SampleChart(c.tickPerTile);
        chart.GroupMidiNotes(Notes(store, c.notes));
        const auto& rows = chart.list_group_notes;
        ASSERT_EQ(rows.size(), c.silent.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            // The optional must be set even for a silent partner: an empty list marks the partner,
            // while an unset one is what recording mode leaves.
            ASSERT_TRUE(rows[i].notes.has_value());
            EXPECT_EQ(rows[i].notes->empty(), c.silent[i]);
            if (c.silent[i]) {
                // Looking back one row is valid because no case marks its first row as silent.
                EXPECT_EQ(rows[i].mainNote, rows[i - 1].mainNote);  // one object: same height and length
                EXPECT_EQ(rows[i].timeAppearGroup, rows[i - 1].mainNote->timeAppear);
            }
        }
    }
}

// With isMidiSound false, notes are not grouped: 10 notes of the first track and 11 of the second
// make 21 rows, and the third track is dropped for having fewer than 10. Rows then carry just a
// mainNote, with notes unset and timeAppearGroup left at 0, so code reading such a chart must go
// by mainNote->timeAppear.
TEST(SongChart, RecordingModeMakesOneRowPerNoteSortedByTime) {
    MidiBuilder m(480);
    auto& a = m.Track();
    auto& b = m.Track();
    for (int i = 0; i < 10; ++i) a.Note(uint64_t(i) * 480, 960, 60);
    for (int i = 0; i < 10; ++i) b.Note(uint64_t(i) * 480 + 240, 100, 72);
    b.Note(0, 30, 80);          // starts with a's first note: same height, a dual row in play
    m.Track().Note(0, 10, 40);  // fewer than 10 notes: not in the chart

    SongChart chart;
    ASSERT_TRUE(chart.Build(m.Build(), 48, false).ok());
    const auto& rows = chart.list_group_notes;
    ASSERT_EQ(rows.size(), 21u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].mainNote->timeAppear, rows[i].mainNote->timeAppear);
    for (const auto& r : rows) {
        EXPECT_FALSE(r.notes.has_value());
        EXPECT_EQ(r.timeAppearGroup, 0.0f);
    }
    // Both rows start at tick 0, so they share a height. Their order between themselves is not
    // relied on, which is why the last check picks the row by its pitch.
    EXPECT_EQ(chart.TileY(rows[0]), chart.TileY(rows[1]));
    EXPECT_EQ(rows[2].mainNote->pitch, 72);
    EXPECT_EQ(rows[2].mainNote->totalTick, 100);
    EXPECT_FALSE(chart.IsShortTile(rows[0].mainNote->pitch == 60 ? rows[0] : rows[1]));  // 960 ticks: long
}

TEST(SongChart, PlacementFollowsTempoAndTileLength) {
    MidiBuilder m(480);
    auto& t = m.Track().Tempo(500000);
    // Each note is 54 ticks long but the next starts after 48, so neighbours overlap by 6 ticks.
    // Different pitches keep their note-off events from being confused.
    for (int i = 0; i < 10; ++i) t.Note(uint64_t(i) * 48, 54, uint8_t(60 + i));
    SongChart chart;
    ASSERT_TRUE(chart.Build(m.Build(), 48, false).ok());
    EXPECT_EQ(chart.CameraSpeed(), 96.0f);  // 4.8 units x 10 tiles a beat x 2 beats a second
    // Row 1 is used because its time is not zero: tick 48 of 480 at half a second a beat is 0.05
    // s. Row 0 would test the delay alone.
    const auto& row = chart.list_group_notes[1];
    EXPECT_EQ(chart.TileY(row), 96.0f * (0.05f + GamePlayConfig::GAME_DELAY));
    EXPECT_TRUE(chart.IsShortTile(row));  // 54 ticks is the limit at 48 ticks a tile
    EXPECT_EQ(chart.TileHeight(row), 4.8f * 54.0f / 48.0f);
}

TEST(SongChart, RejectsTileLengthBelowOneTick) {
    MidiBuilder m;
    m.Track().Note(0, 10, 60);
    SongChart chart;
    EXPECT_FALSE(chart.Build(m.Build(), 0, true).ok());
}

// The notes are one beat of 96 ticks apart and as long as one tile, so each lands in its own row
// and none is short enough for a silent partner: 12 notes, 12 rows. No tempo event is written, so
// the expected bpm of 120 is the MIDI default.
TEST(GamePlayCtrl, OnInitMidiFileBuildsChartAndRaisesOnNoteParsedOnce) {
    MidiBuilder m(96);
    auto& t = m.Track();
    for (int i = 0; i < 12; ++i) t.Note(uint64_t(i) * 96, 96, uint8_t(60 + i));
    GamePlayCtrl ctrl;
    EXPECT_EQ(ctrl.tickPerTile, 48);
    int raised = 0;
    size_t rows = 0;
    GamePlayCtrl::OnNoteParsed.Add(&raised, [&](const std::vector<NoteGroup>& list) {
        ++raised;
        rows = list.size();
    });
    platform::LogCapture log;
    ASSERT_TRUE(ctrl.OnInitMidiFile(m.Build(), 96, true).ok());
    GamePlayCtrl::OnNoteParsed.Remove(&raised);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(rows, 12u);
    EXPECT_EQ(ctrl.list_group_notes.size(), 12u);
    EXPECT_TRUE(ctrl.isMidiSound);
    EXPECT_EQ(ctrl.tickPerTile, 96);
    EXPECT_EQ(ctrl.deltaTicksPerQuarterNote, 96);
    EXPECT_EQ(ctrl.bpm, 120);
    EXPECT_TRUE(log.Contains("division : 96"));
    EXPECT_TRUE(log.Contains("tickPerTile : 96"));
}

// Ten notes in one track is the smallest count accepted, so the first file sits right on the
// limit. The second has tracks of two notes and one. A failed load must leave the rows and
// tickPerTile of the first file in place, raise no event and log a single error.
TEST(GamePlayCtrl, ShortTracksOnlyAreReportedAsNothingToPlay) {
    MidiBuilder good;
    auto& t = good.Track();
    for (int i = 0; i < 10; ++i) t.Note(uint64_t(i) * 48, 48, 60);
    GamePlayCtrl ctrl;
    ASSERT_TRUE(ctrl.OnInitMidiFile(good.Build(), 48, true).ok());

    MidiBuilder m;
    m.Track().Note(0, 10, 60).Note(20, 10, 62);
    m.Track().Note(0, 10, 64);
    int raised = 0;
    GamePlayCtrl::OnNoteParsed.Add(&raised, [&](const std::vector<NoteGroup>&) { ++raised; });
    platform::LogCapture log;
    // The status is stored, not asserted at once, so that the handler leaves the static event
    // before an ASSERT can end the test and destroy the counter it refers to.
    const platform::Status s = ctrl.OnInitMidiFile(m.Build(), 96, false);
    GamePlayCtrl::OnNoteParsed.Remove(&raised);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("no track has 10 notes"), std::string::npos) << s.error();
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(ctrl.list_group_notes.size(), 10u) << "the previous chart stays";
    EXPECT_EQ(ctrl.tickPerTile, 48);
    EXPECT_EQ(log.Texts(platform::LogLevel::Error).size(), 1u);
}

// The second call differs from the first in both tickPerTile and isMidiSound, so storing either
// before the file has been accepted would show in the last checks.
TEST(GamePlayCtrl, FailedFileKeepsThePreviousChartAndRaisesNothing) {
    MidiBuilder m;
    auto& t = m.Track();
    for (int i = 0; i < 10; ++i) t.Note(uint64_t(i) * 48, 48, 60);
    GamePlayCtrl ctrl;
    ASSERT_TRUE(ctrl.OnInitMidiFile(m.Build(), 48, false).ok());
    int raised = 0;
    GamePlayCtrl::OnNoteParsed.Add(&raised, [&](const std::vector<NoteGroup>&) { ++raised; });
    platform::LogCapture log;
    const std::vector<uint8_t> junk = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0};
    platform::Status s = ctrl.OnInitMidiFile(junk, 96, true);
    GamePlayCtrl::OnNoteParsed.Remove(&raised);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("division of 0"), std::string::npos);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(ctrl.list_group_notes.size(), 10u);
    EXPECT_EQ(ctrl.tickPerTile, 48);
    EXPECT_FALSE(ctrl.isMidiSound);
    EXPECT_EQ(log.Texts(platform::LogLevel::Error).size(), 1u);
}

// RowNotes either views a list owned by someone else or owns its own. Comparing begin() with
// chartList.data() tells the two apart, as equal contents would not. A view points straight into
// the chart's list and so depends on that list staying alive and in place.
TEST(RowNotes, ViewsStayViewsUntilAddedToAndOwnedListsCopyDeeply) {
    NoteStore store;
    const NoteRef a = store.Add(), b = store.Add(), c = store.Add();
    std::vector<NoteRef> chartList{a, b};
    const RowNotes view = RowNotes::View(chartList);
    RowNotes copy = view;
    EXPECT_EQ(copy.begin(), chartList.data()) << "a copied view still views the chart's list";
    copy.push_back(c);
    EXPECT_EQ(std::vector<NoteRef>(copy.begin(), copy.end()), (std::vector<NoteRef>{a, b, c}));
    EXPECT_EQ(view.size(), 2u);
    EXPECT_EQ(chartList, (std::vector<NoteRef>{a, b})) << "adding never writes into the chart's list";

    RowNotes owned;
    for (int i = 0; i < 9; ++i) owned.push_back(i % 2 ? a : b);  // grows past its first storage
    RowNotes ownedCopy = owned;
    ownedCopy.push_back(c);
    EXPECT_EQ(owned.size(), 9u);
    EXPECT_EQ(owned[8], b);
    RowNotes moved = std::move(ownedCopy);
    EXPECT_EQ(moved.size(), 10u);
    EXPECT_EQ(moved[9], c);
    // Assigning a view over a list that owns ten notes must drop the owned ones and point at the
    // chart's list again.
    moved = view;
    EXPECT_EQ(moved.begin(), chartList.data());
}

// Every note lands in exactly one row, in the order of a stable sort by start time, both for lists
// sorted directly and for ones long enough for the radix sort.
TEST(GroupMidiNotes, RowsHoldEveryNoteInStableStartOrder) {
    for (size_t count : {size_t(40), size_t(5000)}) {
        SCOPED_TRACE(count);
        NoteStore store;
        std::vector<NoteRef> notes;
        uint32_t seed = 99;
        // Unsigned arithmetic wraps by definition and the seed is fixed, so each run tests the
        // same notes.
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (size_t i = 0; i < count; ++i) {
            NoteData* n = store.Add();
            // Many equal times, some negative, some far apart.
            n->timeAppear =
                next() % 4 == 0 ? float(int(next() % 9) - 3) * 0.25f : float(next() % 100000) * 0.001f;
            // Lengths of 0 to 59 ticks fall on both sides of the 24-tick limit, so silent partner
            // rows are mixed in. They hold no notes and add nothing to the collected list.
            n->totalTick = int32_t(next() % 60);
            n->pitch = uint8_t(i % 128);
            notes.push_back(n);
        }
        std::vector<NoteRef> want = notes;
        // The stable sort is the reference: notes with equal times must keep their input order.
        // The final comparison is on references, so swapping two notes of the same time would be
        // noticed.
        std::stable_sort(want.begin(), want.end(),
                         [](NoteRef x, NoteRef y) { return x->timeAppear < y->timeAppear; });
        SongChart chart = SampleChart();
        chart.GroupMidiNotes(notes);
        std::vector<NoteRef> got;
        for (const NoteGroup& row : chart.list_group_notes)
            got.insert(got.end(), row.notes->begin(), row.notes->end());
        EXPECT_EQ(got, want);
    }
}

TEST(GroupMidiNotes, NoteWithoutARealStartTimeStillGetsARow) {
    NoteStore store;
    std::vector<NoteRef> notes;
    for (float t :
         {1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        NoteData* n = store.Add();
        n->timeAppear = t;
        notes.push_back(n);
    }
    SongChart chart = SampleChart();
    chart.GroupMidiNotes(notes);  // a NaN is not within reach even of itself
    size_t placed = 0;
    for (const NoteGroup& row : chart.list_group_notes) placed += row.notes->size();
    // Just the count is checked: comparisons with NaN are false, so such a note has no defined
    // place among the others. What matters is that grouping still moves past it, even where it is
    // the first note of a row.
    EXPECT_EQ(placed, notes.size());
}

// Each note's totalTick is its index, so a reference reading something else would show that growth
// or the move had relocated the note.
TEST(NoteStore, NotesKeepTheirAddressesThroughGrowthAndMoves) {
    NoteStore store;
    std::vector<NoteRef> refs;
    for (int i = 0; i < 9000; ++i) refs.push_back(store.Add({.pitch = uint8_t(i % 128), .totalTick = i}));
    NoteStore moved = std::move(store);
    EXPECT_EQ(moved.size(), 9000u);
    for (int i = 0; i < 9000; ++i) ASSERT_EQ(refs[size_t(i)]->totalTick, i);
    int visited = 0;
    // The count goes up only when a note carries the next expected index, so a skipped or
    // misplaced note would freeze it. Reaching exactly 5000 shows both the order and that the
    // second argument stops the walk before the remaining 4000.
    moved.ForEach([&](NoteData& n) { visited += n.totalTick == visited; }, 5000);
    EXPECT_EQ(visited, 5000);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.Add({.totalTick = 7})->totalTick, 7) << "a moved-from store starts afresh";
}
