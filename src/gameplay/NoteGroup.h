#pragma once
// One row of the chart: the note that places its tile and the notes sounded when it is tapped.
#include <memory>
#include <vector>

#include "gameplay/NoteData.h"

struct NoteGroup {
    float timeAppearGroup = 0.0f;  // earliest timeAppear of the row's notes; 0 in recording mode
    NotePtr mainNote;              // its timeAppear places the tile, its totalTick gives the length
    // Absent (null) in recording mode; empty for a silent row. Held by pointer to keep rows small.
    std::unique_ptr<std::vector<NotePtr>> notes;

    NoteGroup() = default;
    explicit NoteGroup(bool createNotes) {
        if (createNotes) notes = std::make_unique<std::vector<NotePtr>>();
    }

    void AddMainNote(NotePtr note) { mainNote = std::move(note); }

    // The silent second tile of a dual row: same main note object, so same height and length.
    static NoteGroup CloneSilence(const NotePtr& note) {
        NoteGroup row(true);
        row.mainNote = note;
        row.timeAppearGroup = note->timeAppear;
        return row;
    }
};
