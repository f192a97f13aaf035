#pragma once
// The notes of one MIDI track, in the order their Note Off events came.
#include <memory>
#include <string>
#include <vector>

#include "gameplay/chart/NoteStore.h"

struct TrackData {
    std::string trackName;
    std::vector<NoteRef> notes;
    // Holds the notes; the tracks of one song share a store, so a track alone keeps its notes alive.
    std::shared_ptr<NoteStore> store;

    NoteRef AddNote(const NoteData& note) {
        if (!store) store = std::make_shared<NoteStore>();
        notes.push_back(store->Add(note));
        return notes.back();
    }
};
