/*
 * Checks the conversion of MIDI bytes into tracks of timed notes. Small files made with
 * MidiBuilder are compared with values worked out by hand for tempo, note pairing, warnings and
 * track order, while the queries on MidiData and NoteData run on tracks built directly. A final
 * test generates large songs and compares the result with a simple pairing of the same decoded
 * events. Many floats are compared for exact equality, so the order of operations in the expected
 * values matters.
 */
#include <gtest/gtest.h>

#include <array>

#include "gameplay/chart/MidiToNotes.h"
#include "platform/core/Log.h"
#include "support/MidiBuilder.h"

using testmidi::MidiBuilder;
using testmidi::TrackBuilder;

// The count per minute is 60000000 / tempo, scaled by the note value the time signature counts.
// The denominator is a power of two: 3 means eighths, so a tempo of 500000 gives 120 * 8 / 4 =
// 240, and 1 means halves, giving 120 * 2 / 4 = 60. Without a tempo event the result stays 120 and
// is not scaled.
TEST(MidiToNotes, SongTimingFromFirstTempoAndTimeSignature) {
    struct Case {
        const char* name;
        std::function<void(MidiBuilder&)> build;
        int bpm;
        int denominator;
        uint32_t mpqn;
    };
    const std::vector<Case> cases = {
        {"no meta events", [](MidiBuilder& m) { m.Track().Note(0, 10, 60); }, 120, 2, 500000},
        {"6/8 without tempo keeps 120", [](MidiBuilder& m) { m.Track().TimeSignature(6, 3); }, 120, 3,
         500000},
        {"6/8 at 500000 counts eighths", [](MidiBuilder& m) { m.Track().Tempo(500000).TimeSignature(6, 3); },
         240, 3, 500000},
        {"tempo 100", [](MidiBuilder& m) { m.Track().Tempo(600000); }, 100, 2, 600000},
        {"rounded to nearest", [](MidiBuilder& m) { m.Track().Tempo(500001); }, 120, 2, 500001},
        {"2/2 halves the count", [](MidiBuilder& m) { m.Track().Tempo(500000).TimeSignature(2, 1); }, 60, 1,
         500000},
        {"only the first tempo counts",
         [](MidiBuilder& m) {
             // File order decides, not tick order: the 400000 at tick 100 in the first track wins
             // over the 300000 at tick 0 in the second, giving 150.
             m.Track().Tempo(400000, 100).Tempo(600000, 200);
             m.Track().Tempo(300000, 0);
         },
         150, 2, 400000},
        {"first time signature from a later track",
         [](MidiBuilder& m) {
             m.Track().Tempo(500000);
             // The signature may come from another track than the tempo, and its successor at tick
             // 10 is ignored: 120 * 8 / 4 = 240.
             m.Track().TimeSignature(3, 3).TimeSignature(4, 2, 10);
         },
         240, 3, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiBuilder m(480);
        c.build(m);
        auto midi = MidiToNotes::Midi2Notes(m.Build());
        ASSERT_TRUE(midi.ok()) << midi.error();
        EXPECT_EQ(midi->bpm, c.bpm);
        EXPECT_EQ(midi->denominator, c.denominator);
        EXPECT_EQ(midi->deltaTicksPerQuarterNote, 480);
        // Seconds per tick depend on the tempo alone, not on the time signature: 500000 gives 0.5
        // / 480.
        EXPECT_EQ(midi->tickDuration, (float(c.mpqn) / 1000000.0f) / 480.0f);
        EXPECT_TRUE(midi->midName.empty());
    }
}

TEST(MidiToNotes, DenominatorTooLargeForTempoIsAnError) {
    MidiBuilder m;
    // An exponent of 40 would scale 120 by 2^40 / 4, far beyond an int, so the conversion must
    // fail and not return a wrapped number.
    m.Track().Tempo(500000).TimeSignature(4, 40);
    auto midi = MidiToNotes::Midi2Notes(m.Build());
    ASSERT_FALSE(midi.ok());
    EXPECT_NE(midi.error().find("out of range"), std::string::npos);
}

TEST(MidiToNotes, PairsNoteOnAndOff) {
    // Start and length are kept in ticks here and turned into seconds at the comparison.
    struct Want {
        int pitch;
        uint64_t onTick;
        int ticks;
        int velocity;
    };
    struct Case {
        const char* name;
        std::function<void(TrackBuilder&)> build;
        std::vector<Want> notes;
    };
    // Notes are listed as they close. In the overlapping case the Note Off at 200 closes the note
    // opened at 100, for 100 ticks, and the one at 300 closes the note opened at 0, for 300 ticks.
    const std::vector<Case> cases = {
        {"same tick gives zero length",
         [](TrackBuilder& t) { t.On(96, 60).Off(96, 60); },
         {{60, 96, 0, 100}}},
        {"velocity 0 closes", [](TrackBuilder& t) { t.On(0, 60, 70).On(48, 60, 0); }, {{60, 0, 48, 70}}},
        {"overlapping pitch pairs innermost first",
         [](TrackBuilder& t) { t.On(0, 60, 10).On(100, 60, 20).Off(200, 60).Off(300, 60); },
         {{60, 100, 100, 20}, {60, 0, 300, 10}}},
        {"listed in Note Off order",
         [](TrackBuilder& t) { t.On(0, 60).On(10, 62).Off(20, 62).Off(30, 60); },
         {{62, 10, 10, 100}, {60, 0, 30, 100}}},
        {"channels do not matter",
         [](TrackBuilder& t) { t.On(0, 60, 100, 0).Off(5, 60, 9); },
         {{60, 0, 5, 100}}},
        {"unclosed Note On gives nothing",
         [](TrackBuilder& t) { t.On(0, 60).Note(10, 5, 61); },
         {{61, 10, 5, 100}}},
        {"running status note offs",
         [](TrackBuilder& t) {
             // The raw Note Ons with velocity 0 act as Note Offs, so both notes close although no
             // Note Off status is written.
             t.RunningStatus().On(0, 60).On(0, 64).Raw(24, {0x90, 60, 0}).Raw(48, {0x90, 64, 0});
         },
         {{60, 0, 24, 100}, {64, 0, 48, 100}}},
    };
    // These files have no tempo event, so a quarter note lasts the default 0.5 seconds, spread
    // over 96 ticks.
    const float tickDuration = 0.5f / 96.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiBuilder m(96);
        c.build(m.Track());
        auto midi = MidiToNotes::Midi2Notes(m.Build());
        ASSERT_TRUE(midi.ok()) << midi.error();
        const auto& notes = midi->tracks[0].notes;
        // Asserted before the loop because the loop indexes the expected list by the size of the
        // actual one.
        ASSERT_EQ(notes.size(), c.notes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(i);
            const Want& w = c.notes[i];
            EXPECT_EQ(notes[i]->pitch, w.pitch);
            EXPECT_EQ(notes[i]->timeAppear, float(w.onTick) * tickDuration);
            EXPECT_EQ(notes[i]->totalTick, w.ticks);
            EXPECT_EQ(notes[i]->duration, float(w.ticks) * tickDuration);
            EXPECT_EQ(notes[i]->volume, float(w.velocity) / 116.0f);
        }
    }
}

TEST(MidiToNotes, VolumeIsVelocityOver116) {
    MidiBuilder m;
    m.Track().Note(0, 10, 60, 116).Note(0, 10, 61, 127);
    auto midi = MidiToNotes::Midi2Notes(m.Build());
    ASSERT_TRUE(midi.ok());
    EXPECT_EQ(midi->tracks[0].notes[0]->volume, 1.0f);
    // 127 / 116 is about 1.0948: loud notes go above 1 and are not clamped.
    EXPECT_NEAR(midi->tracks[0].notes[1]->volume, 1.0948f, 1e-4);
}

TEST(MidiToNotes, UnmatchedNoteOffIsSkippedWithOneWarningPerTrack) {
    MidiBuilder m;
    // Three Note Offs find nothing open: pitch 40 at the start, pitch 60 at tick 20 because its
    // note already closed at 10, and pitch 61, which was never opened.
    m.Track().Name("Lead").Off(0, 40).Note(0, 10, 60).Off(20, 60).Off(30, 61);
    m.Track().Off(5, 50);
    m.Track().Note(0, 10, 62);
    m.Track().On(0, 70);  // opened in the next track only: notes never pair across tracks
    m.Track().Off(10, 70);
    platform::LogCapture log;
    auto midi = MidiToNotes::Midi2Notes(m.Build());
    ASSERT_TRUE(midi.ok()) << midi.error();
    ASSERT_EQ(midi->tracks.size(), 5u);
    ASSERT_EQ(midi->tracks[0].notes.size(), 1u);
    EXPECT_EQ(midi->tracks[0].notes[0]->pitch, 60);
    EXPECT_EQ(midi->tracks[2].notes.size(), 1u);
    EXPECT_TRUE(midi->tracks[3].notes.empty());
    EXPECT_TRUE(midi->tracks[4].notes.empty());
    const auto warnings = log.Texts(platform::LogLevel::Warning);
    // Tracks are numbered from 1 in the messages. Tracks 1, 2 and 5 warn; track 4 only leaves a
    // note open, which drops the note without a warning.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "MIDI track 1 \"Lead\": skipped 3 Note Off event(s) with no open note");
    EXPECT_NE(warnings[1].find("MIDI track 2 "), std::string::npos);
    EXPECT_NE(warnings[2].find("MIDI track 5 "), std::string::npos);
}

TEST(MidiToNotes, TracksKeepFileOrderNamesAndEmptyEntries) {
    MidiBuilder m;
    m.Track().Name("Conductor").Tempo(500000);
    m.Track().Name("Melody").Note(0, 10, 60);
    auto midi = MidiToNotes::Midi2Notes(m.Build());
    ASSERT_TRUE(midi.ok());
    // A track without notes keeps its place, so an index into the list matches the track's
    // position in the file.
    ASSERT_EQ(midi->tracks.size(), 2u);
    EXPECT_EQ(midi->tracks[0].trackName, "Conductor");
    EXPECT_TRUE(midi->tracks[0].notes.empty());
    EXPECT_EQ(midi->tracks[1].trackName, "Melody");
    EXPECT_NE(midi->ToString().find("\"trackName\":\"Melody\""), std::string::npos);
}

TEST(MidiToNotes, BadFileFailsWithReaderReason) {
    auto midi = MidiToNotes::Midi2Notes(std::vector<uint8_t>{'M', 'T', 'h', 'd'});
    ASSERT_FALSE(midi.ok());
    EXPECT_NE(midi.error().find("truncated header"), std::string::npos);
}

namespace {
// Uses the note count as the pitch as well, so a note in a combined list tells which track it came
// from.
TrackData TrackOf(size_t n) {
    TrackData t;
    for (size_t i = 0; i < n; ++i) {
        NoteData note;
        note.pitch = uint8_t(n);
        t.AddNote(note);
    }
    return t;
}
}  // namespace

TEST(MidiData, CombieTrackTakesTracksOfTenOrMoreNotesInOrder) {
    MidiData midi;
    midi.AddTrack(TrackOf(10));
    midi.AddTrack(TrackOf(9));
    midi.AddTrack(TrackOf(12));
    const auto all = midi.CombieTrack();
    // 10 + 12 notes: the limit of ten is inclusive, and the track of nine is left out.
    ASSERT_EQ(all.size(), 22u);
    EXPECT_EQ(all.front()->pitch, 10);
    EXPECT_EQ(all.back()->pitch, 12);
    EXPECT_EQ(all[0], midi.tracks[0].notes[0]);  // the same note objects, not copies
}

TEST(MidiData, GetMainTrackIsFirstOfTheLargest) {
    MidiData midi;
    EXPECT_EQ(midi.GetMainTrack(), nullptr);
    midi.AddTrack(TrackOf(3));
    midi.AddTrack(TrackOf(5));
    midi.AddTrack(TrackOf(5));
    // Two tracks tie at five notes and the earlier one wins. The result points into the tracks of
    // this MidiData and is not a copy.
    EXPECT_EQ(midi.GetMainTrack(), &midi.tracks[1]);
}

TEST(NoteData, GetNoteNormalAndIsSameTimeAppear) {
    const NoteData n = NoteData::GetNoteNormal(48, 0.01f);
    EXPECT_EQ(n.pitch, 60);
    EXPECT_EQ(n.volume, 1.0f);
    EXPECT_EQ(n.totalTick, 48);
    // 48 ticks of 0.01 seconds each; the appearance time is left at -1.
    EXPECT_FLOAT_EQ(n.duration, 0.48f);
    EXPECT_EQ(n.timeAppear, -1.0f);

    NoteData note;
    note.timeAppear = 1.5f;
    // The tolerance works in both directions and includes its limit: 1.5 is exactly 0.5 from both
    // 1.0 and 2.0. All these values are exact in binary, so the edge is stable.
    EXPECT_TRUE(note.IsSameTimeAppear(1.0f, 0.5f));
    EXPECT_TRUE(note.IsSameTimeAppear(2.0f, 0.5f));
    EXPECT_FALSE(note.IsSameTimeAppear(2.0f, 0.49f));
}

namespace {
// The notes of one track paired the plain way, straight from its decoded events.
std::vector<NoteData> PairPlainly(const std::vector<platform::MidiEvent>& events, float tickDuration) {
    std::array<std::vector<platform::MidiEvent>, 128> open;
    std::vector<NoteData> notes;
    for (const auto& e : events) {
        if (e.kind == platform::MidiEventKind::NoteOn) open[e.data1].push_back(e);
        // Skips everything but a Note Off that has an open note; stray ones are dropped without a
        // message.
        if (e.kind != platform::MidiEventKind::NoteOff || open[e.data1].empty()) continue;
        const platform::MidiEvent on = open[e.data1].back();
        open[e.data1].pop_back();
        const float ticks = float(e.tick - on.tick);
        // The tick is converted to float before the multiplication. The comparison is exact, so
        // rearranging this arithmetic could change the last bit and fail the test.
        notes.push_back({e.data1, float(double(on.tick)) * tickDuration, ticks > 0 ? ticks * tickDuration : 0,
                         float(on.data2) / 116.0f, int32_t(ticks)});
    }
    return notes;
}
}  // namespace

// Songs big enough that notes are paired in many batches and fill several note blocks, with the first
// tempo in different places: notes paired before it is known are converted afterwards.
TEST(MidiToNotes, LargeSongsMatchAPlainPairingOfTheirEvents) {
    struct Case {
        const char* name;
        int tempoTrack;  // -1: none
        uint64_t tempoTick;
    };
    for (const Case c :
         {Case{"no tempo", -1, 0}, Case{"tempo opens the first track", 0, 0},
          Case{"tempo after the first notes", 0, 5000}, Case{"tempo in a later track", 2, 0}}) {
        SCOPED_TRACE(c.name);
        MidiBuilder m(384);
        uint32_t seed = 7;
        // A fixed linear generator whose unsigned overflow wraps by definition. The seed restarts
        // for each case, so the cases differ only in their tempo event.
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int t = 0; t < 3; ++t) {
            auto& track = m.Track();
            if (t == c.tempoTrack) track.Tempo(437500, c.tempoTick);
            uint64_t tick = 0;
            for (int i = 0; i < 3000; ++i) {  // overlaps, chords, same-pitch nesting and stray Note Offs
                // A step of 0 to 39 ticks can be zero, which makes chords, and lengths of up to
                // 299 ticks let notes overlap.
                tick += next() % 40;
                const uint8_t pitch = uint8_t(48 + next() % 24);
                // C++ leaves the order in which these two calls to next() run unspecified, so
                // compilers may build different songs. This does no harm, because the expected
                // notes come from the same bytes. Velocity stays within 1 to 127, so no Note On
                // here acts as a Note Off.
                track.Note(tick, next() % 300, pitch, uint8_t(1 + next() % 127));
                // Pitches 100 to 119 lie above the 48 to 71 used for notes, so these Note Offs
                // never find an open note.
                if (next() % 50 == 0) track.Off(tick, uint8_t(100 + next() % 20));
            }
        }
        const auto bytes = m.Build();
        // Collects the warnings that the stray Note Offs cause.
        platform::LogCapture quiet;
        auto midi = MidiToNotes::Midi2Notes(bytes);
        ASSERT_TRUE(midi.ok()) << midi.error();
        auto file = platform::MidiFile::Open(bytes);
        ASSERT_TRUE(file.ok());
        ASSERT_EQ(midi->tracks.size(), 3u);
        for (size_t t = 0; t < 3; ++t) {
            // The tick duration comes from the converted song itself, so this loop checks pairing
            // and conversion to seconds but not the choice of tempo.
            const auto want = PairPlainly(file->Events(t), midi->tickDuration);
            const auto& got = midi->tracks[t].notes;
            ASSERT_EQ(got.size(), want.size()) << "track " << t;
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i]->pitch, want[i].pitch) << t << ":" << i;
                ASSERT_EQ(got[i]->timeAppear, want[i].timeAppear) << t << ":" << i;
                ASSERT_EQ(got[i]->duration, want[i].duration) << t << ":" << i;
                ASSERT_EQ(got[i]->volume, want[i].volume) << t << ":" << i;
                ASSERT_EQ(got[i]->totalTick, want[i].totalTick) << t << ":" << i;
            }
        }
        // Converting one decoded track by itself must agree with the whole-file route; the note
        // count and the last note are compared.
        const TrackData alone = MidiToNotes::Evt2NoteTime(file->Events(1), midi->tickDuration);
        ASSERT_EQ(alone.notes.size(), midi->tracks[1].notes.size());
        EXPECT_EQ(*alone.notes.back(), *midi->tracks[1].notes.back());
    }
}
