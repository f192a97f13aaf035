#include "gameplay/chart/MidiData.h"

#include <nlohmann/json.hpp>

std::vector<NoteRef> MidiData::CombieTrack() const {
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
    for (const auto& t : tracks)
        if (!best || t.notes.size() > best->notes.size()) best = &t;
    return best;
}

std::string MidiData::ToString() const {
    nlohmann::ordered_json j;
    j["midName"] = midName;
    j["denominator"] = denominator;
    j["bpm"] = bpm;
    j["deltaTicksPerQuarterNote"] = deltaTicksPerQuarterNote;
    j["tickDuration"] = tickDuration;
    auto& jt = j["tracks"] = nlohmann::ordered_json::array();
    for (const auto& t : tracks) {
        nlohmann::ordered_json track;
        track["trackName"] = t.trackName;
        auto& notes = track["notes"] = nlohmann::ordered_json::array();
        for (const auto& n : t.notes)
            notes.push_back({{"pitch", n->pitch},
                             {"timeAppear", n->timeAppear},
                             {"duration", n->duration},
                             {"volume", n->volume},
                             {"totalTick", n->totalTick}});
        jt.push_back(std::move(track));
    }
    // Track names are raw bytes from the file and need not be valid UTF-8.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
