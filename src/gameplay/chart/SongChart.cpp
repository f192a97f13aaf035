#include "gameplay/chart/SongChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "gameplay/chart/GamePlayConfig.h"
#include "gameplay/chart/MidiToNotes.h"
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

float FromSortKey(uint32_t key) {
    const uint32_t bits = (key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Notes in start-time order, with (when asked for) the two fields grouping reads beside them: walking
// sorted notes through their pointers would jump all over the song's notes.
struct SortedNotes {
    std::vector<NoteRef> notes;
    std::vector<float> times;
    std::vector<int32_t> ticks;
};

// Notes with equal start times keep their order. Songs hold up to a few hundred thousand notes, so
// this is a radix sort on the start times' bits (three passes of 11 bits) rather than a comparison
// sort chasing note pointers.
SortedNotes SortByTimeAppear(std::vector<NoteRef> notes, bool withFields) {
    SortedNotes out;
    const size_t n = notes.size();
    if (n < 256) {  // a radix pass costs more than sorting this few; same order, NaNs included
        std::stable_sort(notes.begin(), notes.end(), [](NoteRef a, NoteRef b) {
            return SortKey(a->timeAppear) < SortKey(b->timeAppear);
        });
        for (size_t i = 0; withFields && i < n; ++i) {
            out.times.push_back(notes[i]->timeAppear);
            out.ticks.push_back(notes[i]->totalTick);
        }
        out.notes = std::move(notes);
        return out;
    }
    struct Item {
        uint32_t key;
        uint32_t index;
    };
    constexpr int kBits = 11;
    constexpr int kPasses = 3;
    constexpr uint32_t kMask = (1u << kBits) - 1;
    // Left uninitialised: every entry is written before it is read.
    std::unique_ptr<Item[]> items(new Item[n]);
    std::unique_ptr<Item[]> scratch(new Item[n]);
    std::vector<int32_t> ticks(withFields ? n : 0);  // in the notes' order
    std::vector<std::array<uint32_t, kMask + 1>> count(kPasses);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t key = SortKey(notes[i]->timeAppear);
        items[i] = {key, uint32_t(i)};
        if (withFields) ticks[i] = notes[i]->totalTick;
        for (int p = 0; p < kPasses; ++p) ++count[p][(key >> (p * kBits)) & kMask];
    }
    for (int p = 0; p < kPasses; ++p) {
        const int shift = p * kBits;
        auto& c = count[p];
        if (c[(items[0].key >> shift) & kMask] == n) continue;  // all share these bits
        uint32_t sum = 0;
        for (uint32_t& b : c) sum += std::exchange(b, sum);
        for (size_t i = 0; i < n; ++i) scratch[c[(items[i].key >> shift) & kMask]++] = items[i];
        items.swap(scratch);
    }
    out.notes.reserve(n);
    for (size_t i = 0; i < n; ++i) out.notes.push_back(notes[items[i].index]);
    if (withFields) {
        out.times.reserve(n);
        out.ticks.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            out.times.push_back(FromSortKey(items[i].key));
            out.ticks.push_back(ticks[items[i].index]);
        }
    }
    return out;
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
    for (const TrackData& t : midi.tracks)
        if (t.store &&
            std::find(next.songNotes_.begin(), next.songNotes_.end(), t.store) == next.songNotes_.end())
            next.songNotes_.push_back(t.store);

    SortedNotes sorted = SortByTimeAppear(midi.CombieTrack(), isMidiSoundValue);

    next.tickPerTile = tickPerTileValue;
    platform::Log::Debug("division : " + std::to_string(next.deltaTicksPerQuarterNote));
    platform::Log::Debug("tickPerTile : " + std::to_string(next.tickPerTile));

    if (next.isMidiSound) {
        next.rowNotes_ = std::move(sorted.notes);
        next.GroupSorted(sorted.times, sorted.ticks);
    } else {
        next.list_group_notes.reserve(sorted.notes.size());
        for (NoteRef note : sorted.notes) next.list_group_notes.emplace_back().mainNote = note;
    }
    *this = std::move(next);
    return {};
}

void SongChart::GroupMidiNotes(std::vector<NoteRef> notes) {
    SortedNotes sorted = SortByTimeAppear(std::move(notes), true);
    rowNotes_ = std::move(sorted.notes);
    GroupSorted(sorted.times, sorted.ticks);
}

void SongChart::GroupSorted(std::span<const float> times, std::span<const int32_t> ticks) {
    const float time2BreakNote = tickDuration * static_cast<float>(tickPerTile) * 0.8f;
    const int32_t shortLimit = tickPerTile / 2;
    const std::span<NoteRef> notes(rowNotes_);

    // Sorted, the notes within reach of a row's first note are the ones that directly follow it.
    struct Span {
        uint32_t begin, end;
        float time;  // the row's earliest start
        bool hasShortNote;
    };
    std::vector<Span> spans;
    size_t partners = 0;
    for (size_t i = 0; i < notes.size();) {
        // The first note is the row's earliest, and always in it.
        const float t = times[i];
        Span span{uint32_t(i), uint32_t(i + 1), t, ticks[i] <= shortLimit};
        // What NoteData::IsSameTimeAppear tells: sorted, |time - t| is time - t.
        for (; span.end < notes.size() && times[span.end] - t <= time2BreakNote; ++span.end)
            span.hasShortNote |= ticks[span.end] <= shortLimit;
        partners += span.hasShortNote;
        spans.push_back(span);
        i = span.end;
    }
    // The last row never gets a partner.
    if (!spans.empty() && spans.back().hasShortNote) {
        spans.back().hasShortNote = false;
        --partners;
    }

    // Each row's tile reaches up to the next row; the last keeps its one tile length. A row holding a
    // note of at most half a tile gets a silent partner beside it (a dual row).
    mainNotes_ = NoteStore();
    list_group_notes.clear();
    list_group_notes.reserve(spans.size() + partners);
    for (size_t r = 0; r < spans.size(); ++r) {
        NoteData* main = mainNotes_.Add(NoteData::GetNoteNormal(tickPerTile, tickDuration));
        main->timeAppear = spans[r].time;
        if (r + 1 < spans.size()) {
            main->duration = spans[r + 1].time - main->timeAppear;
            main->totalTick = RoundToInt32(main->duration / tickDuration);
        }
        NoteGroup& row = list_group_notes.emplace_back();
        row.timeAppearGroup = spans[r].time;
        row.mainNote = main;
        row.notes = RowNotes::View(notes.subspan(spans[r].begin, spans[r].end - spans[r].begin));
        if (spans[r].hasShortNote) list_group_notes.push_back(NoteGroup::CloneSilence(main));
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
