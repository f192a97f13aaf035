#pragma once
// One row of the chart: the note that places its tile and the notes sounded when it is tapped.
#include <optional>
#include <vector>

#include "gameplay/NoteData.h"

struct NoteGroup {
    float timeAppearGroup = 0.0f;  // earliest timeAppear of the row's notes; 0 in recording mode
    NotePtr mainNote;              // its timeAppear places the tile, its totalTick gives the length
    std::optional<std::vector<NotePtr>> notes;  // absent in recording mode; empty for a silent row

    NoteGroup() = default;
    explicit NoteGroup(bool createNotes) {
        if (createNotes) notes.emplace();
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
