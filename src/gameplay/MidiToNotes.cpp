#include "gameplay/MidiToNotes.h"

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

// Pairs each track's Note On and Note Off events as they come: one stack of open notes per pitch,
// emptied at every new track so a note never pairs across tracks. Start and length stay in ticks
// until the song's tick length is known (its first tempo may come in a later track); ToSeconds() then
// converts them with the same float arithmetic as converting at once.
class NotePairer {
public:
    explicit NotePairer(std::vector<TrackData>& tracks)
        : tracks_(tracks), store_(std::make_shared<NoteStore>()) {}

    void BeginTrack(size_t, size_t chunkBytes = 0) {
        for (auto& stack : open_) stack.clear();
        TrackData& track = tracks_.emplace_back();
        track.store = store_;
        track.notes.reserve(chunkBytes / 8);  // a note takes 8 bytes or so
        notes_ = &track.notes;
        unmatched_.push_back(0);
    }

    void operator()(const platform::MidiEvent& e) {
        if (e.kind == platform::MidiEventKind::NoteOn) {
            open_[e.data1].push_back({e.tick, e.data2});
        } else if (e.kind == platform::MidiEventKind::NoteOff) {
            auto& stack = open_[e.data1];
            if (stack.empty()) {
                ++unmatched_.back();
                return;
            }
            const OpenNote on = stack.back();
            stack.pop_back();
            const float ticks = static_cast<float>(e.tick - on.tick);
            notes_->push_back(store_->Add({
                .pitch = e.data1,
                .timeAppear = static_cast<float>(static_cast<double>(on.tick)),  // ticks for now
                .duration = ticks,                                              // ticks for now
                .volume = static_cast<float>(on.velocity) / 116.0f,
                .totalTick = TruncateToInt32(ticks),
            }));
        }
    }

    void ToSeconds(float tickDuration) {
        store_->ForEach([tickDuration](NoteData& n) {
            n.timeAppear *= tickDuration;
            n.duration = n.duration > 0.0f ? n.duration * tickDuration : 0.0f;
        });
    }

    size_t unmatched(size_t track) const { return unmatched_[track]; }

private:
    struct OpenNote {
        uint64_t tick;
        uint8_t velocity;
    };
    std::vector<TrackData>& tracks_;
    std::shared_ptr<NoteStore> store_;
    std::array<std::vector<OpenNote>, 128> open_;
    std::vector<NoteRef>* notes_ = nullptr;
    std::vector<size_t> unmatched_;
};

}  // namespace

TrackData MidiToNotes::Evt2NoteTime(std::span<const platform::MidiEvent> events, float tickDuration,
                                    size_t* unmatchedNoteOffs) {
    std::vector<TrackData> tracks;
    NotePairer pair(tracks);
    pair.BeginTrack(0);
    for (const platform::MidiEvent& e : events) pair(e);
    pair.ToSeconds(tickDuration);
    if (unmatchedNoteOffs) *unmatchedNoteOffs = pair.unmatched(0);
    return std::move(tracks[0]);
}

platform::Expected<MidiData> MidiToNotes::Midi2Notes(std::span<const uint8_t> bytes) {
    MidiData data;
    NotePairer pair(data.tracks);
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
    data.tickDuration =
        (static_cast<float>(mpqn) / 1000000.0f) / static_cast<float>(file.ticksPerQuarterNote());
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
