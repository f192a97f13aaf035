// MIDI parse plus chart build, on a large generated song and on a typical one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/support/MidiBuilder.h"
#include "gameplay/chart/MidiToNotes.h"
#include "gameplay/chart/SongChart.h"
#include "platform/core/Log.h"

namespace {

// Chords and runs over `tracks` tracks; lengths vary so both short and long tiles come out.
std::vector<uint8_t> MakeSong(int tracks, int notesPerTrack, bool runningStatus) {
    testmidi::MidiBuilder m(480);
    m.Track().Name("Conductor").Tempo(500000).TimeSignature(4, 2);
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same song on each run,
    // so timings can be compared. The draws sit in separate statements, which fixes their order.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int t = 0; t < tracks; ++t) {
        auto& track = m.Track().Name("Track " + std::to_string(t));
        if (runningStatus) track.RunningStatus();
        uint64_t tick = 0;
        for (int i = 0; i < notesPerTrack; ++i) {
            // Starts are 30 to 89 ticks apart and lengths are 10 to 59, so notes in a track can
            // overlap: one at tick 100 with length 59 ends at 159, while the next may start at
            // 130.
            tick += 30 + next() % 60;
            // Pitches span 36 to 95. Velocities span 40 to 119 and are never 0, which MIDI would
            // read as a release.
            const uint8_t pitch = uint8_t(36 + next() % 60);
            const uint32_t length = 10 + next() % 50;
            // The release is a note-on with velocity 0, which MIDI treats as note-off. It has the
            // same status byte as the note-on, so running status can leave that byte out. Both
            // branches draw one velocity, so the flag changes the encoding and not the notes.
            if (runningStatus)
                track.On(tick, pitch, uint8_t(40 + next() % 80)).Raw(tick + length, {0x90, pitch, 0});
            else
                track.Note(tick, length, pitch, uint8_t(40 + next() % 80));
        }
    }
    return m.Build();
}

// 16 tracks of 8,000 notes, 128,000 in total. The static is built on the first call; later calls
// return the same bytes.
const std::vector<uint8_t>& LargeSong() {
    static const std::vector<uint8_t> song = MakeSong(16, 8000, false);
    return song;
}

// 2 tracks of 1,800 notes, 3,600 in total, written with running status.
const std::vector<uint8_t>& TypicalSong() {
    static const std::vector<uint8_t> song = MakeSong(2, 1800, true);
    return song;
}

// Times the whole path from file bytes to finished chart. Log printing is switched off for the
// process during the run, so output does not count as work, and back on at the end.
void ParseAndChart(benchmark::State& state, const std::vector<uint8_t>& song, bool sample) {
    platform::Log::SetPrinting(false);
    size_t rows = 0, notes = 0;
    for (auto _ : state) {
        auto midi = MidiToNotes::Midi2Notes(song);
        SongChart chart;
        // The || stops before Build when the parse failed, so the chart is never given a missing
        // result.
        if (!midi || !chart.Build(*midi, 48, sample)) state.SkipWithError("song did not load");
        rows = chart.list_group_notes.size();
        // Reset on each pass, so the counter shows the notes of one song and not a sum over
        // iterations.
        notes = 0;
        for (const auto& t : midi->tracks) notes += t.notes.size();
        benchmark::DoNotOptimize(chart.list_group_notes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * song.size()));
    state.counters["bytes"] = double(song.size());
    state.counters["notes"] = double(notes);
    state.counters["rows"] = double(rows);
    platform::Log::SetPrinting(true);
}

void ParseOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::MidiFile::Open(LargeSong()));
    state.SetBytesProcessed(int64_t(state.iterations() * LargeSong().size()));
}

// Times the step from bytes to notes without building a chart; next to ParseOnly it shows what the
// conversion adds.
void NotesOnly(benchmark::State& state) {
    platform::Log::SetPrinting(false);
    for (auto _ : state) benchmark::DoNotOptimize(MidiToNotes::Midi2Notes(LargeSong()));
    state.SetBytesProcessed(int64_t(state.iterations() * LargeSong().size()));
    platform::Log::SetPrinting(true);
}

void ChartOnly(benchmark::State& state, bool sample) {
    platform::Log::SetPrinting(false);
    // Converted once outside the loop, so the timing leaves it out. Each pass then fills a new
    // SongChart, whose construction and destruction are part of the measured time.
    const auto midi = MidiToNotes::Midi2Notes(LargeSong());
    for (auto _ : state) {
        SongChart chart;
        benchmark::DoNotOptimize(chart.Build(*midi, 48, sample));
    }
    platform::Log::SetPrinting(true);
}

}  // namespace

BENCHMARK(NotesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ChartOnly, large_sample, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ChartOnly, large_recording, false)->Unit(benchmark::kMicrosecond);
// The captured arguments are evaluated when the benchmark function is entered, before its timed
// loop, so building the song is not measured here.
BENCHMARK_CAPTURE(ParseAndChart, large_1MB_sample, LargeSong(), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseAndChart, large_1MB_recording, LargeSong(), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseAndChart, typical_20KB_sample, TypicalSong(), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseAndChart, typical_20KB_recording, TypicalSong(), false)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseOnly)->Unit(benchmark::kMicrosecond);
