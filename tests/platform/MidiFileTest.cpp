/*
 * Feeds hand-built MIDI bytes to MidiFile::Open and checks the events, names and tempo it reports,
 * or the reason it gives for refusing them. Well-formed input mostly comes from MidiBuilder, while
 * broken input is put together byte by byte through Header and WithTrack. The last tests open a
 * file with a visitor that receives notes in batches and compare the outcome with reading events
 * one at a time, so both ways of reading must agree on order, values and error text.
 */
#include <gtest/gtest.h>

#include "platform/midi/MidiFile.h"
#include "support/MidiBuilder.h"

using platform::MidiEventKind;
using platform::MidiFile;
using testmidi::Bytes;
using testmidi::MidiBuilder;

namespace {

// Writes a format 1 header. The length argument only changes the number stored in the length
// field: six bytes of fields follow whatever it says, so a test can make the two disagree.
Bytes Header(uint16_t tracks, uint16_t division = 96, uint32_t length = 6) {
    Bytes b{'M', 'T', 'h', 'd'};
    testmidi::PutU32(b, length);
    testmidi::PutU16(b, 1);
    testmidi::PutU16(b, tracks);
    testmidi::PutU16(b, division);
    return b;
}

// A one-track file whose track body is exactly `body`.
Bytes WithTrack(Bytes body, uint16_t division = 96) {
    // The chunk length is taken from the real body size, so a body that stops mid-event still
    // passes the chunk length check, and the error has to come from reading the events.
    Bytes b = Header(1, division);
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    testmidi::PutU32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

}  // namespace

// Several values appear twice on purpose. Track 0 has two names and the first must win, and both
// tracks carry a tempo, of which the one from track 0 must be returned.
TEST(MidiFile, ReadsEventsMetaAndRunningStatus) {
    MidiBuilder m(480);
    m.Chunk("XFIH", {1, 2, 3});  // unknown chunks are skipped
    m.Track()
        .Name("Piano")
        .Tempo(400000, 10)
        .TimeSignature(6, 3, 10)
        .SysEx(20, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .SysEx(20, {0x01}, 0xF7)
        .Raw(30, {0xC0, 5})
        .On(40, 60, 90)
        .On(40, 64, 80)
        .Raw(50, {0x90, 60, 0})  // velocity 0 closes
        .Off(60, 64)
        .Name("Second name", 70)
        .RunningStatus();
    m.Track().Tempo(300000).TimeSignature(3, 2).Name("Strings");

    const Bytes bytes = m.Build();
    auto file = MidiFile::Open(bytes);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->ticksPerQuarterNote(), 480);
    ASSERT_EQ(file->trackCount(), 2u);
    EXPECT_EQ(file->trackName(0), "Piano");
    EXPECT_EQ(file->trackName(1), "Strings");
    EXPECT_EQ(file->firstTempo(), 400000u);
    ASSERT_TRUE(file->firstTimeSignature());
    // The denominator is kept as a power of two: 3 means 2^3 = 8, so the signature written as (6,
    // 3) is 6/8.
    EXPECT_EQ(file->firstTimeSignature()->denominatorExponent, 3);
    const auto events = file->Events(0);

    struct Want {
        uint64_t tick;
        MidiEventKind kind;
        uint8_t data1, data2;
    };
    // For Meta rows data1 holds the meta type: 0x03 name, 0x51 tempo, 0x58 time signature, 0x2F
    // End of Track. The last row has no matching call above, because the builder ends the track
    // itself. The Note On with velocity 0 at tick 50 must come out as NoteOff.
    const std::vector<Want> want = {
        {0, MidiEventKind::Meta, 0x03, 0},   {10, MidiEventKind::Meta, 0x51, 0},
        {10, MidiEventKind::Meta, 0x58, 0},  {20, MidiEventKind::SysEx, 0, 0},
        {20, MidiEventKind::SysEx, 0, 0},    {30, MidiEventKind::Channel, 5, 0},
        {40, MidiEventKind::NoteOn, 60, 90}, {40, MidiEventKind::NoteOn, 64, 80},
        {50, MidiEventKind::NoteOff, 60, 0}, {60, MidiEventKind::NoteOff, 64, 64},
        {70, MidiEventKind::Meta, 0x03, 0},  {70, MidiEventKind::Meta, 0x2F, 0},
    };
    ASSERT_EQ(events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].tick, want[i].tick);
        EXPECT_EQ(events[i].kind, want[i].kind);
        EXPECT_EQ(events[i].data1, want[i].data1);
        // Only note rows state a meaningful data2; the 0 in the other rows is filler and is not
        // compared.
        if (events[i].isNote()) {
            EXPECT_EQ(events[i].data2, want[i].data2);
        }
    }
    // The SysEx payload keeps its closing 0xF7, which makes five bytes. The next event starts with
    // status 0xF7 instead of 0xF0, and its data must begin after the status and length.
    EXPECT_EQ(events[3].data.size(), 5u);
    EXPECT_EQ(events[4].status, 0xF7);
    EXPECT_EQ(events[4].data[0], 0x01);
    EXPECT_EQ(std::string(events[10].data.begin(), events[10].data.end()), "Second name");
}

// 0x0FFFFFFF is the largest delta four 7-bit bytes can hold, so no single delta overflows, but the
// running sum does. Sixteen of them give 4294967280, just under 2^32, and the seventeenth passes
// it. The fortieth event lies at 10737418200, which a 32-bit tick would wrap.
TEST(MidiFile, TicksAddUpPast32Bits) {
    MidiBuilder m;
    auto& t = m.Track();
    uint64_t tick = 0;
    for (int i = 0; i < 40; ++i) t.On(tick += 0x0FFFFFFF, 60);
    const Bytes bytes = m.Build();
    auto file = MidiFile::Open(bytes);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->Events(0)[39].tick, 40ull * 0x0FFFFFFF);
}

TEST(MidiFile, AcceptsRiffWrappedFileAndMissingEndOfTrack) {
    MidiBuilder m;
    // Without End of Track the track holds just the Note On and Note Off, hence the two events
    // expected below.
    m.Track().Note(0, 10, 60).NoEndOfTrack();
    Bytes smf = m.Build();
    // The RIFF size field stays 0, so opening must not depend on it.
    Bytes riff{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    const uint32_t n = uint32_t(smf.size());
    // RIFF lengths are little-endian, lowest byte first, unlike the big-endian lengths inside the
    // MIDI data.
    riff.insert(riff.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    riff.insert(riff.end(), smf.begin(), smf.end());
    auto file = MidiFile::Open(riff);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->Events(0).size(), 2u);
}

TEST(MidiFile, RejectsBadBytesWithReason) {
    Bytes lengthPastEnd = Header(1);
    // The length bytes 0, 0, 1, 0 make 256, while only 0 and 0x90 follow. The expected message
    // quotes both numbers.
    lengthPastEnd.insert(lengthPastEnd.end(), {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0, 0x90});
    Bytes unknownPastEnd = Header(1);
    // This chunk starts at offset 14: 8 bytes of tag and length plus 6 bytes of header fields.
    // Skipping an unknown chunk needs the same bounds check as reading a track.
    unknownPastEnd.insert(unknownPastEnd.end(), {'J', 'U', 'N', 'K', 0x7F, 0, 0, 0});
    Bytes shortChunkHeader = Header(1);
    shortChunkHeader.insert(shortChunkHeader.end(), {'M', 'T', 'r'});

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Each input breaks one rule and is otherwise good enough to get that far. The "text" case has
    // 14 bytes, as long as a whole header, so it must fail on its tag and not its size. Division
    // 0x8000 has the SMPTE bit set but zero ticks per frame. In the 5-byte delta, four bytes of
    // 0x81 each announce another byte, one more than the format allows.
    const std::vector<Case> cases = {
        {"empty", {}, "not a Standard MIDI File"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'},
         "not a Standard MIDI File"},
        {"short header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "truncated header chunk"},
        {"header length 5", Header(0, 96, 5), "header chunk of 5 bytes"},
        {"header length past end", Header(0, 96, 100), "header chunk length runs past the end"},
        {"division 0", Header(0, 0), "division of 0"},
        {"SMPTE division with 0 low bits", Header(0, 0x8000), "division of 0"},
        {"missing track", Header(1), "file ends before track 1 of 1"},
        {"truncated chunk header", shortChunkHeader, "truncated chunk header"},
        {"track length past end", lengthPastEnd, "claims 256 bytes but only 2 remain"},
        {"unknown chunk past end", unknownPastEnd, "unknown chunk at offset 14 claims"},
        {"5-byte delta", WithTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}),
         "delta time longer than 4 bytes"},
        {"delta cut off", WithTrack({0x81}), "delta time cut off"},
        {"event missing", WithTrack({0x00, 0x90, 60, 1, 0x00}), "ends after a delta time"},
        {"meta without type", WithTrack({0x00, 0xFF}), "meta event without a type"},
        {"meta length past end", WithTrack({0x00, 0xFF, 0x03, 0x10, 'a'}),
         "meta event length 16 runs past the end"},
        {"meta length VLQ too long", WithTrack({0x00, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         "meta event length longer than 4 bytes"},
        {"sysex length past end", WithTrack({0x00, 0xF0, 0x05, 0x01}),
         "SysEx event length 5 runs past the end"},
        {"data byte first", WithTrack({0x00, 0x3C, 0x40}), "data byte without a status byte: 0x3C"},
        {"system common status", WithTrack({0x00, 0xF3, 0x01}), "unexpected status byte 0xF3"},
        {"channel message cut off", WithTrack({0x00, 0x90, 0x3C}), "channel message cut off"},
        {"tempo 0", WithTrack({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), "0 microseconds per quarter note"},
        {"short tempo", WithTrack({0x00, 0xFF, 0x51, 0x02, 7, 0xA1}), "Set Tempo event with 2 data bytes"},
        {"short time signature", WithTrack({0x00, 0xFF, 0x58, 0x01, 4}),
         "Time Signature event with 1 data bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = MidiFile::Open(c.bytes);
        ASSERT_FALSE(file.ok());
        // The reason is searched for as a substring, so a message may add details such as offsets
        // without breaking the test.
        EXPECT_NE(file.error().find(c.reason), std::string::npos) << file.error();
    }
}

// The top bit is masked off: 0xCC becomes 0x4C and 0xFF becomes 0x7F. If 0xCC were taken for a new
// status byte, the rest of the track would be read out of step and three events would not come
// out.
TEST(MidiFile, DataBytesAboveSevenBitsAreCut) {
    const Bytes bytes = WithTrack({0x00, 0x90, 0x3C, 0xCC, 0x10, 0xB0, 0x07, 0xFF, 0x00, 0x80, 0x3C, 0x40});
    auto file = MidiFile::Open(bytes);
    ASSERT_TRUE(file.ok()) << file.error();
    const auto events = file->Events(0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, MidiEventKind::NoteOn);
    EXPECT_EQ(events[0].data2, 0x4C);
    EXPECT_EQ(events[1].data2, 0x7F);
    EXPECT_EQ(events[2].kind, MidiEventKind::NoteOff);
}

TEST(MidiFile, TrailingBytesAfterDeclaredTracksAreIgnored) {
    MidiBuilder m;
    m.Track().Note(0, 10, 60);
    Bytes b = m.Build();
    // Two bytes are too few for a chunk header, so looking for another chunk after the declared
    // track would fail as truncated.
    b.insert(b.end(), {0xDE, 0xAD});
    auto file = MidiFile::Open(b);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->trackCount(), 1u);
}

namespace {

struct Seen {
    uint64_t tick;
    MidiEventKind kind;
    uint8_t data1, data2;
    bool operator==(const Seen&) const = default;
};

// Takes note events in batches, as the song reader does, and writes every event down in the order seen.
struct BatchVisitor {
    std::vector<std::vector<Seen>> tracks;
    size_t batches = 0;
    // Both callbacks below append to tracks.back(), so BeginTrack has to run before the first
    // event of a track.
    void BeginTrack(const MidiFile&, size_t, size_t) { tracks.emplace_back(); }
    void operator()(const platform::MidiEvent& e) {
        tracks.back().push_back({e.tick, e.kind, e.data1, e.data2});
    }
    void Notes(std::span<const platform::MidiNoteEvent> notes) {
        ++batches;
        // Turns a batched note back into the shape of a single event, so that the two recordings
        // can be compared directly.
        for (const auto& n : notes)
            tracks.back().push_back({n.tick, n.on ? MidiEventKind::NoteOn : MidiEventKind::NoteOff,
                                     uint8_t(n.pitch), uint8_t(n.velocity)});
    }
};

}  // namespace

// Batched note events keep their place among the other events: across batch ends, around meta,
// SysEx and other channel events, with running status and with velocity 0 as Note Off.
TEST(MidiFile, NoteBatchesKeepTheEventOrder) {
    // The first track has 1400 note events, with a controller after every 97th pair, a tempo at
    // tick 3001 between the on at 3000 and the off at 3005, and a SysEx on the same tick as the
    // off at 5115. Each is a place where pending notes could be delivered too late.
    MidiBuilder m(96);
    auto& first = m.Track().Name("Lead");
    for (int i = 0; i < 700; ++i) {
        first.On(uint64_t(i) * 10, uint8_t(40 + i % 50), uint8_t(1 + i % 127))
            .Off(uint64_t(i) * 10 + 5, uint8_t(40 + i % 50));
        if (i % 97 == 0) first.Raw(uint64_t(i) * 10 + 6, {0xB0, 7, 100});
        if (i == 300) first.Tempo(400000, 3001);
        if (i == 511) first.SysEx(5115, {0x01, 0xF7});
    }
    // Three note events per step: an on, an off written as velocity 0, and a real Note Off whose
    // velocity 0xC0 must be cut to 0x40 in batches too.
    auto& second = m.Track().RunningStatus();
    for (int i = 0; i < 300; ++i)
        second.On(uint64_t(i) * 7, 60)
            .Raw(uint64_t(i) * 7 + 3, {0x90, 60, 0})
            .Raw(uint64_t(i) * 7 + 4, {0x80, 61, 0xC0});
    const Bytes bytes = m.Build();

    BatchVisitor batched;
    auto file = MidiFile::Open(bytes, batched);
    ASSERT_TRUE(file.ok()) << file.error();
    // Guards against a pass in which Notes was hardly called and the comparison below proved
    // nothing about batches.
    EXPECT_GE(batched.batches, 8u);
    ASSERT_EQ(batched.tracks.size(), file->trackCount());
    for (size_t t = 0; t < file->trackCount(); ++t) {
        SCOPED_TRACE(t);
        std::vector<Seen> one;
        file->ForEachEvent(t, [&](const platform::MidiEvent& e) {
            one.push_back({e.tick, e.kind, e.data1, e.data2});
        });
        EXPECT_EQ(batched.tracks[t], one);
    }
}

TEST(MidiFile, CutOffNoteFailsTheSameWithNoteBatches) {
    // Both bodies lose the velocity of their second note. The first repeats a status byte and the
    // second relies on running status, so both ways into a note are cut off.
    for (const Bytes& body :
         {Bytes{0x00, 0x90, 60, 100, 0x00, 0x80, 60}, Bytes{0x00, 0x90, 60, 100, 0x00, 60}}) {
        const Bytes bytes = WithTrack(body);
        BatchVisitor batched;
        auto withBatches = MidiFile::Open(bytes, batched);
        auto plain = MidiFile::Open(bytes);
        ASSERT_FALSE(plain.ok());
        ASSERT_FALSE(withBatches.ok());
        EXPECT_EQ(withBatches.error(), plain.error());
    }
}
