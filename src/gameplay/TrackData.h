#pragma once
// The notes of one MIDI track, in the order their Note Off events came.
#include <string>
#include <vector>

#include "gameplay/NoteData.h"

struct TrackData {
    std::string trackName;
    std::vector<NotePtr> notes;

    void AddNote(NotePtr note) { notes.push_back(std::move(note)); }
};
