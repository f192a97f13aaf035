#pragma once
// The chart of one song and the timing that turns its seconds into track positions. Builds without
// an engine, so the command line and the tests use it directly; GamePlayCtrl is one of these.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gameplay/chart/MidiData.h"
#include "gameplay/chart/NoteGroup.h"
#include "gameplay/chart/NoteStore.h"
#include "platform/core/Expected.h"

class SongChart {
public:
    int32_t deltaTicksPerQuarterNote = 0;
    int32_t bpm = 0;
    float tickDuration = 0.0f;
    int32_t tickPerTile = 48;     // MIDI ticks in one tile length
    float tilePerPixel = 4.8f;    // world units in one tile length
    float tickVariable = 1.125f;  // rows up to this many tile lengths are short tiles
    bool isMidiSound = false;     // true: sample mode (no recording), notes grouped into rows
    std::vector<NoteGroup> list_group_notes;

    SongChart() = default;
    SongChart(SongChart&&) = default;
    SongChart& operator=(SongChart&&) = default;
    SongChart(const SongChart&) = delete;  // its rows view its note lists
    SongChart& operator=(const SongChart&) = delete;

    // Rebuilds the chart from a song's MIDI bytes. On failure nothing changes.
    platform::Status Build(std::span<const uint8_t> midiBytes, int32_t tickPerTile, bool isMidiSound);

    // Builds the chart from notes already extracted (and their song's timing); notes need not be sorted.
    platform::Status Build(const MidiData& midi, int32_t tickPerTile, bool isMidiSound);

    // Sample mode: notes sorted by start time become rows of notes that start within 0.8 tile lengths
    // of the row's first note; each row reaches up to the next; rows with a short note get a silent
    // partner. Replaces list_group_notes. The notes must outlive the chart.
    void GroupMidiNotes(std::vector<NoteRef> notes);

    // Placement of rows on the track, in world units.
    float CameraSpeed() const;  // units per second at speed factor 1
    bool IsShortTile(const NoteGroup& row) const;
    float TileHeight(const NoteGroup& row) const;
    float TileY(const NoteGroup& row) const;  // bottom edge of the row's tile

private:
    // Sample-mode grouping of rowNotes_, which is in start-time order; times and ticks are its notes'
    // timeAppear and totalTick.
    void GroupSorted(std::span<const float> times, std::span<const int32_t> ticks);

    std::vector<std::shared_ptr<const NoteStore>> songNotes_;  // the MIDI notes the rows refer to
    NoteStore mainNotes_;                                      // the rows' own main notes, in sample mode
    std::vector<NoteRef> rowNotes_;  // every row's notes in row order; the rows view slices of it
};
