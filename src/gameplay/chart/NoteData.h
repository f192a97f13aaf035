#pragma once
// One note of a song. Notes are shared, not copied: a song's notes live in a NoteStore and every list
// that holds them (tracks, the combined list, chart rows) refers to the same objects by NoteRef.
#include <cmath>
#include <cstdint>

struct NoteData {
    uint8_t pitch = 0;        // MIDI note number
    float timeAppear = 0.0f;  // seconds from the start of the song
    float duration = 0.0f;    // seconds
    float volume = 0.0f;      // Note On velocity / 116
    int32_t totalTick = 0;    // length in MIDI ticks

    bool operator==(const NoteData&) const = default;

    // Inclusive: a note exactly timeBreak away counts as the same time.
    bool IsSameTimeAppear(float time, float timeBreak) const {
        return std::fabs(timeAppear - time) <= timeBreak;
    }

    // A synthetic middle-C note of the given length, not yet placed (timeAppear -1).
    static NoteData GetNoteNormal(int32_t totalTick, float tickDuration) {
        NoteData note;
        note.pitch = 60;
        note.volume = 1.0f;
        note.totalTick = totalTick;
        note.duration = static_cast<float>(totalTick) * tickDuration;
        note.timeAppear = -1.0f;
        return note;
    }
};

// A note held elsewhere (in a NoteStore); valid while its store lives.
using NoteRef = const NoteData*;
