#include "gameplay/SongChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "gameplay/GamePlayConfig.h"
#include "gameplay/MidiToNotes.h"
#include "gameplay/NoteArena.h"
#include "platform/core/Log.h"

namespace {

// Round half to even, saturating where a plain conversion would be undefined.
int32_t RoundToInt32(float v) {
    const float r = std::nearbyint(v);
    if (!(r < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    if (r < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Orders floats like their values: positives keep their bits above the sign, negatives are mirrored.
uint32_t SortKey(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The order of the notes by start time. Songs hold up to a few hundred thousand notes, so this is a
// radix sort on the start times' bits (four passes of 8 bits) rather than a comparison sort chasing
// note pointers. Notes with equal start times keep their order.
std::vector<uint32_t> SortOrder(const std::vector<NotePtr>& notes) {
    struct Item {
        uint32_t key;
        uint32_t index;
    };
    const size_t n = notes.size();
    std::vector<uint32_t> order(n);
    if (n < 256) {  // a radix pass costs more than sorting this few
        for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return notes[a]->timeAppear < notes[b]->timeAppear; });
        return order;
    }
    std::vector<Item> items(n), scratch(n);
    for (size_t i = 0; i < n; ++i) items[i] = {SortKey(notes[i]->timeAppear), uint32_t(i)};
    constexpr int kBits = 8;
    constexpr uint32_t kMask = (1u << kBits) - 1;
    for (int shift = 0; shift < 32; shift += kBits) {
        std::array<uint32_t, (1u << kBits) + 1> count{};
        for (const Item& it : items) ++count[((it.key >> shift) & kMask) + 1];
        if (count[1 + ((items[0].key >> shift) & kMask)] == n) continue;  // all share these bits
        for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        for (const Item& it : items) scratch[count[(it.key >> shift) & kMask]++] = it;
        items.swap(scratch);
    }
    for (size_t i = 0; i < n; ++i) order[i] = items[i].index;
    return order;
}

bool IsSortedByTimeAppear(const std::vector<NotePtr>& notes) {
    return std::is_sorted(notes.begin(), notes.end(),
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
    const std::vector<uint32_t> order = SortOrder(notes);

    next.tickPerTile = tickPerTileValue;
    platform::Log::Debug("division : " + std::to_string(next.deltaTicksPerQuarterNote));
    platform::Log::Debug("tickPerTile : " + std::to_string(next.tickPerTile));

    if (next.isMidiSound) {
        next.GroupSorted(notes, order);
    } else {
        next.list_group_notes.reserve(notes.size());
        for (uint32_t k : order) {
            NoteGroup row(false);
            row.AddMainNote(std::move(notes[k]));
            next.list_group_notes.push_back(std::move(row));
        }
    }
    *this = std::move(next);
    return {};
}

void SongChart::GroupMidiNotes(std::vector<NotePtr> notes) {
    std::vector<uint32_t> order;
    if (IsSortedByTimeAppear(notes)) {
        order.resize(notes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    } else {
        order = SortOrder(notes);
    }
    GroupSorted(notes, order);
}

void SongChart::GroupSorted(std::vector<NotePtr>& notes, const std::vector<uint32_t>& order) {
    const float time2BreakNote = tickDuration * static_cast<float>(tickPerTile) * 0.8f;
    auto at = [&](size_t k) -> NotePtr& { return notes[order[k]]; };

    // Sorted, the notes within reach of a row's first note are the ones that directly follow it.
    struct Span {
        size_t begin, end;
        float time;  // earliest start among the row's notes
    };
    std::vector<Span> spans;
    for (size_t i = 0; i < order.size();) {
        const float t = at(i)->timeAppear;
        size_t j = i;
        float earliest = t;
        while (j < order.size() && at(j)->IsSameTimeAppear(t, time2BreakNote))
            earliest = std::min(earliest, at(j++)->timeAppear);
        spans.push_back({i, j, earliest});
        i = j;
    }

    // Each row's tile reaches up to the next row; the last keeps its one tile length. A row holding a
    // note of at most half a tile gets a silent partner beside it (a dual row); the last row never does.
    const int32_t shortLimit = tickPerTile / 2;
    NoteArena mainNotes;
    list_group_notes.clear();
    list_group_notes.reserve(spans.size() * 2);
    for (size_t r = 0; r < spans.size(); ++r) {
        const bool last = r + 1 == spans.size();
        NoteGroup row(true);
        row.notes->reserve(spans[r].end - spans[r].begin);
        bool hasShortNote = false;
        for (size_t k = spans[r].begin; k < spans[r].end; ++k) {
            hasShortNote = hasShortNote || at(k)->totalTick <= shortLimit;
            row.notes->push_back(std::move(at(k)));
        }
        row.AddMainNote(mainNotes.Make());  // GetNoteNormal, made in bulk
        *row.mainNote = NoteData::Normal(tickPerTile, tickDuration);
        NoteData& main = *row.mainNote;
        main.timeAppear = spans[r].time;
        row.timeAppearGroup = spans[r].time;
        if (!last) {
            main.duration = spans[r + 1].time - main.timeAppear;
            main.totalTick = RoundToInt32(main.duration / tickDuration);
        }
        NotePtr partner = !last && hasShortNote ? row.mainNote : nullptr;
        list_group_notes.push_back(std::move(row));
        if (partner) list_group_notes.push_back(NoteGroup::CloneSilence(partner));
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
