/*
 * Answers questions about a song's tracks and turns the whole model into JSON text. The combined
 * list and the main track point into the song's data, whereas the dump copies names and note
 * values into structs of its own.
 */
#include "gameplay/chart/MidiData.h"

#include "platform/serial/Fields.h"
#include "platform/serial/Json.h"

namespace {

// The JSON form of the note model, for diagnostics.
struct NoteDump {
    uint8_t pitch;
    float timeAppear, duration, volume;
    int32_t totalTick;
    TILES_FIELDS(NoteDump, pitch, timeAppear, duration, volume, totalTick)
};
struct TrackDump {
    std::string trackName;
    std::vector<NoteDump> notes;
    TILES_FIELDS(TrackDump, trackName, notes)
};
struct MidiDump {
    std::string midName;
    int32_t denominator, bpm, deltaTicksPerQuarterNote;
    float tickDuration;
    std::vector<TrackDump> tracks;
    TILES_FIELDS(MidiDump, midName, denominator, bpm, deltaTicksPerQuarterNote, tickDuration, tracks)
};

}  // namespace

std::vector<NoteRef> MidiData::CombieTrack() const {
    // Sizing the list first means one allocation; both loops must apply the same track test for
    // the total to fit.
    size_t total = 0;
    for (const auto& t : tracks)
        if (t.notes.size() >= kMinChartTrackNotes) total += t.notes.size();
    std::vector<NoteRef> all;
    all.reserve(total);
    for (const auto& t : tracks)
        if (t.notes.size() >= kMinChartTrackNotes) all.insert(all.end(), t.notes.begin(), t.notes.end());
    return all;
}

const TrackData* MidiData::GetMainTrack() const {
    const TrackData* best = nullptr;
    // The strict comparison keeps the first of equal tracks, and the null test lets a track
    // without notes be chosen. The result points into the vector, so adding a track can invalidate
    // it.
    for (const auto& t : tracks)
        if (!best || t.notes.size() > best->notes.size()) best = &t;
    return best;
}

std::string MidiData::ToString() const {
    // The values are matched by position, so their order must follow MidiDump's members.
    MidiDump dump{midName, denominator, bpm, deltaTicksPerQuarterNote, tickDuration, {}};
    for (const auto& t : tracks) {
        TrackDump& track = dump.tracks.emplace_back(TrackDump{t.trackName, {}});
        for (const auto& n : t.notes)
            track.notes.push_back({n->pitch, n->timeAppear, n->duration, n->volume, n->totalTick});
    }
    // Track names are raw bytes from the file and need not be valid UTF-8: the writer replaces them.
    return platform::ToJsonText(dump);
}
