#pragma once
// A whole song as notes: its timing and one entry per MIDI track, in file order.
#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/chart/TrackData.h"

struct MidiData {
    std::string midName;
    int32_t denominator = 2;  // time signature denominator exponent as stored (2 = quarter notes)
    int32_t bpm = 0;
    int32_t deltaTicksPerQuarterNote = 0;
    float tickDuration = 0.0f;  // seconds per tick
    std::vector<TrackData> tracks;

    void AddTrack(TrackData track) { tracks.push_back(std::move(track)); }

    // Tracks with fewer than this many notes are accompaniment fragments, not part of the chart.
    static constexpr size_t kMinChartTrackNotes = 10;

    // All notes of the tracks with at least 10 notes, track after track, unsorted; valid while the
    // tracks (or a chart built from them) live.
    std::vector<NoteRef> CombieTrack() const;

    // The track with the most notes (the first of equals); null when there are no tracks.
    const TrackData* GetMainTrack() const;

    // JSON text, for diagnostics.
    std::string ToString() const;
};
