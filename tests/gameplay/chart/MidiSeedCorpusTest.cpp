// Writes the MIDI files the tests build as the seed corpus of the MIDI fuzz target:
//   TILES_FUZZ_SEED_DIR=fuzz/corpus/midi build/release/tests/tiles_tests --gtest_filter=MidiSeedCorpus.*
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gameplay/chart/MidiToNotes.h"
#include "support/MidiBuilder.h"

using testmidi::Bytes;
using testmidi::MidiBuilder;

namespace {

// Builds three files that cover different shapes: an ordinary song with several tracks,
// overlapping notes with extra events, and unusual timing and chunks.
std::vector<std::pair<std::string, Bytes>> Seeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    {
        MidiBuilder m(480);
        m.Track().Name("Conductor").Tempo(500000).TimeSignature(4, 2).Tempo(400000, 1920);
        auto& melody = m.Track().Name("Melody");
        for (int i = 0; i < 16; ++i)
            melody.Note(uint64_t(i) * 240, 200, uint8_t(60 + i % 12), uint8_t(60 + i));
        auto& bass = m.Track().Name("Bass").RunningStatus();
        // Each note ends 10 ticks before the next begins, through a Note On with velocity 0. This
        // keeps the status byte the same, which running status needs.
        for (int i = 0; i < 12; ++i)
            bass.On(uint64_t(i) * 480, 36).Raw(uint64_t(i) * 480 + 470, {0x90, 36, 0});
        seeds.push_back({"song.mid", m.Build()});
    }
    {
        MidiBuilder m(96, 0);
        auto& t = m.Track().TimeSignature(6, 3).SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).Raw(0, {0xC0, 1});
        // Opens pitch 60 twice per step, 20 times in all, but only 10 Note Offs follow, so half of
        // the notes stay open.
        for (int i = 0; i < 10; ++i) t.On(uint64_t(i) * 12, 60).On(uint64_t(i) * 12 + 2, 60);
        for (int i = 0; i < 10; ++i) t.Off(200 + uint64_t(i), 60);
        t.Off(300, 61).Raw(310, {0xE0, 0, 64}).Raw(320, {0xB0, 7, 100});
        seeds.push_back({"overlap.mid", m.Build()});
    }
    {
        // The top bit of the division selects SMPTE timing instead of ticks per quarter note.
        MidiBuilder m(0x8000 | 0x1928);
        m.Chunk("XFIH", {1, 2, 3});
        // 0x0FFFFFFF is the largest number a four-byte variable-length quantity can hold, and this
        // track also lacks its end marker.
        m.Track().Note(0, 0x0FFFFFFF, 60).NoEndOfTrack();
        seeds.push_back({"smpte_long.mid", m.Build()});
    }
    return seeds;
}

}  // namespace

TEST(MidiSeedCorpus, SeedsParseAndCanBeWritten) {
    // Without the variable the test only checks that each seed parses, and no file is written.
    const char* dir = std::getenv("TILES_FUZZ_SEED_DIR");
    for (const auto& [name, bytes] : Seeds()) {
        SCOPED_TRACE(name);
        auto midi = MidiToNotes::Midi2Notes(bytes);
        EXPECT_TRUE(midi.ok()) << midi.error();
        if (!dir) continue;
        std::filesystem::create_directories(dir);
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}
