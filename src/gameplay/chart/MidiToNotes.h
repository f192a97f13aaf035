#pragma once
// Turns the bytes of a Standard MIDI File into the song's note model. Keeps no state between songs.
#include <cstdint>
#include <span>

#include "gameplay/chart/MidiData.h"
#include "platform/core/Expected.h"
#include "platform/midi/MidiFile.h"

class MidiToNotes {
public:
    // The song timing comes from the file's first tempo and first time signature only. The file is
    // read in one pass; the tracks' notes share one store.
    static platform::Expected<MidiData> Midi2Notes(std::span<const uint8_t> bytes);

    // Pairs one track's Note On and Note Off events (last opened, first closed, per pitch) into notes,
    // in the order of their Note Offs. A Note Off with no open note of its pitch is skipped and counted
    // in *unmatchedNoteOffs.
    static TrackData Evt2NoteTime(std::span<const platform::MidiEvent> events, float tickDuration,
                                  size_t* unmatchedNoteOffs = nullptr);
};
