// Feeds arbitrary bytes to the MIDI reader, the note extraction and the chart builder in both modes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "gameplay/chart/MidiToNotes.h"
#include "gameplay/chart/SongChart.h"
#include "platform/core/Log.h"

// Results are not checked here: a failure shows only as a crash, a hang or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::Log::SetPrinting(false);
        return true;
    }();
    (void)quiet;
    const std::span<const uint8_t> bytes(data, size);
    auto file = platform::MidiFile::Open(bytes);
    // The length picks the track, so it varies with the input: 100 bytes and 3 tracks read track
    // 1. The count check keeps the remainder from dividing by zero.
    if (file && file->trackCount() > 0)
        (void)MidiToNotes::Evt2NoteTime(file->Events(size % file->trackCount()), 0.001f);
    auto midi = MidiToNotes::Midi2Notes(bytes);
    if (!midi) return 0;
    (void)midi->ToString();
    (void)midi->GetMainTrack();
    for (bool sample : {true, false}) {
        SongChart chart;
        // The second argument stays within 1 to 97, never 0.
        if (!chart.Build(*midi, 1 + (size % 97), sample)) continue;
        float sum = chart.CameraSpeed();
        for (const NoteGroup& row : chart.list_group_notes)
            sum += chart.TileY(row) + chart.TileHeight(row) + (chart.IsShortTile(row) ? 1.0f : 0.0f);
        (void)sum;
    }
    return 0;
}
