#include "gameplay/chart/MidiToNotes.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;
constexpr int kDefaultDenominator = 2;
constexpr float kDefaultBpm = 120.0f;

// Float to int32 the way a cast would, but saturating where the cast would be undefined.
int32_t TruncateToInt32(float v) {
    if (!(v < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Note On velocity / 116, worked out once for each of the 128 velocities.
const std::array<float, 128> kVolume = [] {
    std::array<float, 128> v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) / 116.0f;
    return v;
}();

float SecondsPerTick(uint32_t microsPerQuarter, uint16_t division) {
    return (static_cast<float>(microsPerQuarter) / 1000000.0f) / static_cast<float>(division);
}

// Pairs each track's Note On and Note Off events: one stack of open notes per pitch, emptied at every
// new track so a note never pairs across tracks. Notes paired before the song's tick length is known
// (the first tempo usually opens the first track, but may come later or never) keep start and length
// in ticks until ToSeconds() converts them, with the same float arithmetic.
//
// Note events come in batches (from the decoder, or gathered here from single events) and are paired
// in a loop that keeps its output cursors in locals. (Every note written has a byte-sized field, which
// may alias anything, so a loop writing through members would reload them after every note.)
class NotePairer {
public:
    // secondsPerTick 0: taken from the file's first tempo.
    NotePairer(std::vector<TrackData>& tracks, float secondsPerTick)
        : tracks_(tracks), store_(std::make_shared<NoteStore>()), secondsPerTick_(secondsPerTick) {}

    void BeginTrack(const platform::MidiFile& file, size_t, size_t chunkBytes) {
        file_ = &file;
        // A Note Off takes at least 3 bytes: a one-byte delta time and two data bytes.
        BeginTrack(chunkBytes / 3);
    }
    void BeginTrack(size_t maxNotes) {
        EndTrack();
        for (auto& stack : open_) stack.clear();
        TrackData& track = tracks_.emplace_back();
        track.store = store_;
        if (maxNotes > trackNotesCapacity_) {
            trackNotes_.reset(new NoteRef[maxNotes]);  // uninitialised: filled as notes come
            trackNotesCapacity_ = maxNotes;
        }
        trackNoteCount_ = 0;
        unmatched_.push_back(0);
    }

    void operator()(const platform::MidiEvent& e) {
        if (e.isNote()) {
            *batchEnd_++ = {e.tick, e.data1, e.data2, e.kind == platform::MidiEventKind::NoteOn};
            if (batchEnd_ == batch_.data() + batch_.size()) Flush();
            return;
        }
        Flush();  // the single events before this one come first
        if (e.kind == platform::MidiEventKind::Meta && e.data1 == 0x51 && file_ && !secondsPerTick_ &&
            file_->firstTempo()) {
            secondsPerTick_ = SecondsPerTick(*file_->firstTempo(), file_->ticksPerQuarterNote());
            inTicks_ = store_->size();  // the notes so far stay in ticks
        }
    }

    void Notes(std::span<const platform::MidiNoteEvent> events) {
        Flush();
        Pair(events);
    }

    // Converts the notes still in ticks; tickDuration is the song's, which the notes paired after the
    // first tempo already used.
    void ToSeconds(float tickDuration) {
        EndTrack();
        store_->ForEach([tickDuration](NoteData& n) { Convert(n, tickDuration); },
                        secondsPerTick_ ? inTicks_ : store_->size());
    }

    size_t unmatched(size_t track) const { return unmatched_[track]; }

private:
    struct OpenNote {
        uint64_t tick;
        float volume;
    };

    static void Convert(NoteData& n, float tickDuration) {
        n.timeAppear *= tickDuration;
        n.duration = n.duration > 0.0f ? n.duration * tickDuration : 0.0f;
    }

    void Flush() {
        if (batchEnd_ == batch_.data()) return;
        Pair(std::span<const platform::MidiNoteEvent>(batch_.data(), batchEnd_));
        batchEnd_ = batch_.data();
    }

    [[gnu::noinline]] void Pair(std::span<const platform::MidiNoteEvent> events) {
        const float secondsPerTick = secondsPerTick_;
        std::span<NoteData> room = store_->FreeSlots();
        NoteData* first = room.data();
        NoteData* slot = first;
        NoteData* slotsEnd = first + room.size();
        NoteRef* out = trackNotes_.get() + trackNoteCount_;
        size_t unmatched = 0;
        for (const platform::MidiNoteEvent& e : events) {
            auto& stack = open_[e.pitch];
            if (e.on) {
                stack.push_back({e.tick, kVolume[e.velocity]});
                continue;
            }
            if (stack.empty()) {
                ++unmatched;
                continue;
            }
            // Field by field: the note was pushed moments ago, and one wide load of two narrower
            // stores would wait for them to reach the cache instead of taking them from the store queue.
            const uint64_t onTick = stack.back().tick;
            const float onVolume = stack.back().volume;
            stack.pop_back();
            if (slot == slotsEnd) {
                store_->Commit(size_t(slot - first));
                room = store_->FreeSlots();
                first = slot = room.data();
                slotsEnd = first + room.size();
            }
            // Ticks stay far below 2^63 (a track's deltas add up to at most 2^28 per event), so they
            // convert as signed numbers: one instruction instead of the unsigned 64-bit sequence, same
            // value.
            const float ticks = static_cast<float>(static_cast<int64_t>(e.tick - onTick));
            NoteData note{
                .pitch = static_cast<uint8_t>(e.pitch),
                // in ticks until known
                .timeAppear = static_cast<float>(static_cast<double>(static_cast<int64_t>(onTick))),
                .duration = ticks,
                .volume = onVolume,
                .totalTick = TruncateToInt32(ticks),
            };
            if (secondsPerTick) Convert(note, secondsPerTick);
            *out++ = std::construct_at(slot++, note);
        }
        store_->Commit(size_t(slot - first));
        trackNoteCount_ = size_t(out - trackNotes_.get());
        unmatched_.back() += unmatched;
    }

    void EndTrack() {
        Flush();
        if (!tracks_.empty())
            tracks_.back().notes.assign(trackNotes_.get(), trackNotes_.get() + trackNoteCount_);
        trackNoteCount_ = 0;
    }

    std::vector<TrackData>& tracks_;
    std::shared_ptr<NoteStore> store_;
    const platform::MidiFile* file_ = nullptr;
    float secondsPerTick_;
    size_t inTicks_ = 0;                              // the notes before this one in the store are in ticks
    std::array<platform::MidiNoteEvent, 256> batch_;  // single events, gathered
    platform::MidiNoteEvent* batchEnd_ = batch_.data();
    std::array<std::vector<OpenNote>, 128> open_;
    std::unique_ptr<NoteRef[]> trackNotes_;  // the current track's notes, copied to it at its end
    size_t trackNotesCapacity_ = 0;
    size_t trackNoteCount_ = 0;
    std::vector<size_t> unmatched_;
};

}  // namespace

TrackData MidiToNotes::Evt2NoteTime(std::span<const platform::MidiEvent> events, float tickDuration,
                                    size_t* unmatchedNoteOffs) {
    std::vector<TrackData> tracks;
    NotePairer pair(tracks, tickDuration);
    pair.BeginTrack(events.size());
    for (const platform::MidiEvent& e : events) pair(e);
    pair.ToSeconds(tickDuration);  // a no-op: the notes are in seconds already
    if (unmatchedNoteOffs) *unmatchedNoteOffs = pair.unmatched(0);
    return std::move(tracks[0]);
}

platform::Expected<MidiData> MidiToNotes::Midi2Notes(std::span<const uint8_t> bytes) {
    MidiData data;
    NotePairer pair(data.tracks, 0.0f);
    auto parsed = platform::MidiFile::Open(bytes, pair);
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

    data.bpm = static_cast<int32_t>(std::nearbyint(bpm));
    data.denominator = denominator;
    data.deltaTicksPerQuarterNote = file.ticksPerQuarterNote();
    data.tickDuration = SecondsPerTick(mpqn, file.ticksPerQuarterNote());
    pair.ToSeconds(data.tickDuration);
    for (size_t i = 0; i < data.tracks.size(); ++i) {
        TrackData& t = data.tracks[i];
        t.trackName = file.trackName(i);
        if (pair.unmatched(i) > 0)
            platform::Log::Warning("MIDI track " + std::to_string(i + 1) + " \"" + t.trackName +
                                   "\": skipped " + std::to_string(pair.unmatched(i)) +
                                   " Note Off event(s) with no open note");
    }
    return data;
}
