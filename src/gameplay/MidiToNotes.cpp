#include "gameplay/MidiToNotes.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "gameplay/NoteArena.h"
#include "platform/core/Log.h"

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;
constexpr int kDefaultDenominator = 2;
constexpr float kDefaultBpm = 120.0f;

struct OpenNote {
    uint64_t tick;
    uint8_t velocity;
};

// Float to int32 the way a cast would, but saturating where the cast would be undefined.
int32_t TruncateToInt32(float v) {
    if (!(v < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Pairs a track's Note On and Note Off events as they come: one stack of open notes per pitch.
class NotePairer {
public:
    NotePairer(float tickDuration, size_t expectedNotes) : tickDuration_(tickDuration) {
        notes_.reserve(expectedNotes);
    }

    void operator()(const platform::MidiEvent& e) {
        if (e.kind == platform::MidiEventKind::NoteOn) {
            open_[e.data1 & 0x7F].push_back({e.tick, e.data2});
        } else if (e.kind == platform::MidiEventKind::NoteOff) {
            auto& stack = open_[e.data1 & 0x7F];
            if (stack.empty()) {
                ++unmatched_;
                return;
            }
            const OpenNote on = stack.back();
            stack.pop_back();
            const float ticks = static_cast<float>(e.tick - on.tick);
            NotePtr note = arena_.Make();
            note->duration = ticks > 0.0f ? ticks * tickDuration_ : 0.0f;
            note->totalTick = TruncateToInt32(ticks);
            note->pitch = e.data1;
            note->volume = static_cast<float>(on.velocity) / 116.0f;
            note->timeAppear = static_cast<float>(static_cast<double>(on.tick)) * tickDuration_;
            notes_.push_back(std::move(note));
        }
    }

    std::vector<NotePtr> TakeNotes() { return std::move(notes_); }
    size_t unmatched() const { return unmatched_; }

private:
    float tickDuration_;
    std::array<std::vector<OpenNote>, 128> open_;
    std::vector<NotePtr> notes_;
    NoteArena arena_;
    size_t unmatched_ = 0;
};

}  // namespace

std::vector<NotePtr> MidiToNotes::Evt2NoteTime(std::span<const platform::MidiEvent> events,
                                               float tickDuration, size_t* unmatchedNoteOffs) {
    NotePairer pair(tickDuration, events.size() / 2);
    for (const platform::MidiEvent& e : events) pair(e);
    if (unmatchedNoteOffs) *unmatchedNoteOffs = pair.unmatched();
    return pair.TakeNotes();
}

platform::Expected<MidiData> MidiToNotes::Midi2Notes(std::span<const uint8_t> bytes) {
    auto parsed = platform::MidiFile::Open(bytes);
    if (!parsed) return platform::MakeError(parsed.error());
    const platform::MidiFile& file = *parsed;

    uint32_t mpqn = kDefaultMicrosPerQuarter;
    int denominator = kDefaultDenominator;
    float bpm = kDefaultBpm;
    if (file.firstTimeSignature()) denominator = file.firstTimeSignature()->denominatorExponent;
    if (file.firstTempo()) {
        mpqn = *file.firstTempo();
        bpm = 60000000.0f / static_cast<float>(mpqn) * std::ldexp(1.0f, denominator) * 0.25f;
    }
    // bpm grows with 2^denominator; no real time signature comes near this limit.
    if (!(bpm < 2147483520.0f))
        return platform::MakeError("time signature denominator 2^" + std::to_string(denominator) +
                                   " gives a tempo out of range");

    MidiData data;
    data.bpm = static_cast<int32_t>(std::nearbyint(bpm));
    data.denominator = denominator;
    data.deltaTicksPerQuarterNote = file.ticksPerQuarterNote();
    data.tickDuration =
        (static_cast<float>(mpqn) / 1000000.0f) / static_cast<float>(file.ticksPerQuarterNote());
    data.tracks.reserve(file.trackCount());
    for (size_t i = 0; i < file.trackCount(); ++i) {
        TrackData t;
        t.trackName = file.trackName(i);
        NotePairer pair(data.tickDuration, file.trackSize(i) / 8);  // a note takes 8 bytes or so
        file.ForEachEvent(i, pair);
        t.notes = pair.TakeNotes();
        if (pair.unmatched() > 0)
            platform::Log::Warning("MIDI track " + std::to_string(i + 1) + " \"" + t.trackName +
                                   "\": skipped " + std::to_string(pair.unmatched()) +
                                   " Note Off event(s) with no open note");
        data.AddTrack(std::move(t));
    }
    return data;
}
