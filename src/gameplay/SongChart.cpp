#include "gameplay/SongChart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gameplay/GamePlayConfig.h"
#include "gameplay/MidiToNotes.h"
#include "platform/core/Log.h"

namespace {

// Round half to even, saturating where a plain conversion would be undefined.
int32_t RoundToInt32(float v) {
    const float r = std::nearbyint(v);
    if (!(r < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    if (r < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

void SortByTimeAppear(std::vector<NotePtr>& notes) {
    std::sort(notes.begin(), notes.end(),
              [](const NotePtr& a, const NotePtr& b) { return a->timeAppear < b->timeAppear; });
}

}  // namespace

platform::Status SongChart::Build(std::span<const uint8_t> midiBytes, int32_t tickPerTileValue,
                                  bool isMidiSoundValue) {
    auto midi = MidiToNotes::Midi2Notes(midiBytes);
    if (!midi) return platform::MakeError(midi.error());
    return Build(*midi, tickPerTileValue, isMidiSoundValue);
}

platform::Status SongChart::Build(const MidiData& midi, int32_t tickPerTileValue, bool isMidiSoundValue) {
    // Every length and height divides by it.
    if (tickPerTileValue < 1)
        return platform::MakeError("tickPerTile must be at least 1, got " + std::to_string(tickPerTileValue));

    SongChart next;
    next.tilePerPixel = tilePerPixel;
    next.tickVariable = tickVariable;
    next.deltaTicksPerQuarterNote = midi.deltaTicksPerQuarterNote;
    next.bpm = midi.bpm;
    next.tickDuration = midi.tickDuration;
    next.isMidiSound = isMidiSoundValue;

    std::vector<NotePtr> notes = midi.CombieTrack();
    SortByTimeAppear(notes);

    next.tickPerTile = tickPerTileValue;
    platform::Log::Debug("division : " + std::to_string(next.deltaTicksPerQuarterNote));
    platform::Log::Debug("tickPerTile : " + std::to_string(next.tickPerTile));

    if (next.isMidiSound) {
        next.GroupMidiNotes(std::move(notes));
    } else {
        next.list_group_notes.reserve(notes.size());
        for (NotePtr& note : notes) {
            NoteGroup row(false);
            row.AddMainNote(std::move(note));
            next.list_group_notes.push_back(std::move(row));
        }
    }
    *this = std::move(next);
    return {};
}

void SongChart::GroupMidiNotes(std::vector<NotePtr> notes) {
    if (!std::is_sorted(notes.begin(), notes.end(),
                        [](const NotePtr& a, const NotePtr& b) { return a->timeAppear < b->timeAppear; }))
        SortByTimeAppear(notes);
    const float time2BreakNote = tickDuration * static_cast<float>(tickPerTile) * 0.8f;

    // Sorted, the notes within reach of a row's first note are the ones that directly follow it.
    std::vector<NoteGroup> rows;
    size_t i = 0;
    while (i < notes.size()) {
        const float t = notes[i]->timeAppear;
        NoteGroup row(true);
        size_t j = i;
        while (j < notes.size() && notes[j]->IsSameTimeAppear(t, time2BreakNote)) ++j;
        row.notes->assign(notes.begin() + i, notes.begin() + j);
        float earliest = t;
        for (const NotePtr& n : *row.notes) earliest = std::min(earliest, n->timeAppear);
        row.AddMainNote(NoteData::GetNoteNormal(tickPerTile, tickDuration));
        row.mainNote->timeAppear = earliest;
        row.timeAppearGroup = earliest;
        rows.push_back(std::move(row));
        i = j;
    }

    // Each row's tile reaches up to the next row; the last keeps its one tile length.
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        NoteData& main = *rows[r].mainNote;
        main.duration = rows[r + 1].mainNote->timeAppear - main.timeAppear;
        main.totalTick = RoundToInt32(main.duration / tickDuration);
    }

    // A row holding a note of at most half a tile gets a silent partner beside it (a dual row). The
    // last row never does.
    const int32_t shortLimit = tickPerTile / 2;
    list_group_notes.clear();
    list_group_notes.reserve(rows.size() * 2);
    for (size_t r = 0; r < rows.size(); ++r) {
        const bool last = r + 1 == rows.size();
        const bool hasShortNote = std::any_of(rows[r].notes->begin(), rows[r].notes->end(),
                                              [&](const NotePtr& n) { return n->totalTick <= shortLimit; });
        NotePtr main = rows[r].mainNote;
        list_group_notes.push_back(std::move(rows[r]));
        if (!last && hasShortNote) list_group_notes.push_back(NoteGroup::CloneSilence(main));
    }
    platform::Log::Debug("notes left : 0");
}

float SongChart::CameraSpeed() const {
    return tilePerPixel * (static_cast<float>(deltaTicksPerQuarterNote) / static_cast<float>(tickPerTile)) *
           (static_cast<float>(bpm) / 60.0f);
}

bool SongChart::IsShortTile(const NoteGroup& row) const {
    return tickVariable * static_cast<float>(tickPerTile) >= static_cast<float>(row.mainNote->totalTick);
}

float SongChart::TileHeight(const NoteGroup& row) const {
    return tilePerPixel * static_cast<float>(row.mainNote->totalTick) / static_cast<float>(tickPerTile);
}

float SongChart::TileY(const NoteGroup& row) const {
    return CameraSpeed() * (row.mainNote->timeAppear + GamePlayConfig::GAME_DELAY);
}
