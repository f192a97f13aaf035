// `tiles chart FILE.mid`: the chart a song's MIDI file gives, for content authors.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "gameplay/chart/MidiToNotes.h"
#include "gameplay/chart/SongChart.h"
#include "platform/core/Log.h"
#include "platform/midi/MidiFile.h"
#include "platform/serial/FloatText.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"

namespace {

// The defaults double as the ones shown in the help text. The mode stays text, and RunChart treats
// exactly "sample" as sample mode.
struct ChartOptions {
    std::string file;
    int tickPerTile = 48;
    std::string mode = "sample";
    bool json = false;
};

// Marked noreturn because callers use a result right after its failed check without an else. The
// message goes to stderr, so standard output holds nothing but a chart.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "tiles chart: " << message << "\n";
    throw CLI::RuntimeError(kExitBadInput);
}

// The size limit is the MIDI reader's own, so an oversized file is refused here with its path in
// the message. Copying into uint8_t keeps each byte's bits: a char of -1 becomes 255.
std::vector<uint8_t> ReadFile(const std::string& path) {
    auto bytes = platform::File::ReadAll(path, platform::MidiFile::kMaxFileBytes);
    if (!bytes) Fail(path + ": " + bytes.error());
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// The shortest text that reads back as the same 32-bit float.
std::string FloatText(float v) {
    // The shortest form of a float needs about 15 characters at most, as in -1.17549435e-38, so 32
    // is ample and the error code of to_chars is not looked at.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
    return std::string(buf, r.ptr);
}

// Floats pass through FloatAsShortDouble so that they print with their own short digits and not
// the long tail of a widened double. The volume is written for the notes of a row but left out for
// its main note.
platform::Json NoteJson(const NoteData& n, bool withVolume) {
    platform::Json j;
    j["pitch"] = n.pitch;
    j["timeAppear"] = platform::FloatAsShortDouble(n.timeAppear);
    j["duration"] = platform::FloatAsShortDouble(n.duration);
    if (withVolume) j["volume"] = platform::FloatAsShortDouble(n.volume);
    j["totalTick"] = n.totalTick;
    return j;
}

// Builds the whole document in memory and prints it as one line. Every row must have a main note,
// since it is read without a check.
void PrintJson(const MidiData& midi, const SongChart& chart) {
    platform::Json out;
    out["division"] = midi.deltaTicksPerQuarterNote;
    out["bpm"] = midi.bpm;
    out["tickDuration"] = platform::FloatAsShortDouble(midi.tickDuration);
    out["denominator"] = midi.denominator;
    auto& tracks = out["tracks"] = platform::Json::array();
    for (const auto& t : midi.tracks)
        tracks.push_back({{"name", t.trackName}, {"noteCount", t.notes.size()}});
    out["cameraSpeed"] = platform::FloatAsShortDouble(chart.CameraSpeed());
    // This reference points into out, so no key may be added to out while it is in use: storage
    // that keeps members in a vector could move them. Here rows is the last key added, and tracks
    // is filled before the next key follows.
    auto& rows = out["rows"] = platform::Json::array();
    for (const NoteGroup& row : chart.list_group_notes) {
        platform::Json r;
        r["timeAppearGroup"] = platform::FloatAsShortDouble(row.timeAppearGroup);
        r["main"] = NoteJson(*row.mainNote, false);
        // Three cases are kept apart: no note list gives null, an empty list gives [], and a
        // filled list gives its notes. The table shows the first two as "-" and "(silent)".
        if (row.notes) {
            r["notes"] = platform::Json::array();
            for (const auto& n : *row.notes) r["notes"].push_back(NoteJson(*n, true));
        } else {
            r["notes"] = nullptr;
        }
        r["kind"] = chart.IsShortTile(row) ? "short" : "long";
        r["height"] = platform::FloatAsShortDouble(chart.TileHeight(row));
        r["y"] = platform::FloatAsShortDouble(chart.TileY(row));
        rows.push_back(std::move(r));
    }
    // Track names are raw bytes from the file.
    std::cout << out.dump() << "\n";
}

// Prints the same chart for reading by eye. Tracks are numbered from 1 but rows from 0, so a row
// number matches its index in the JSON rows array.
void PrintTable(const ChartOptions& o, const MidiData& midi, const SongChart& chart) {
    std::printf("%s\n", o.file.c_str());
    std::printf("division %d  bpm %d  tickDuration %s s  denominator %d  tickPerTile %d  mode %s\n",
                midi.deltaTicksPerQuarterNote, midi.bpm, FloatText(midi.tickDuration).c_str(),
                midi.denominator, chart.tickPerTile, o.mode.c_str());
    std::printf("cameraSpeed %s units/s\n", FloatText(chart.CameraSpeed()).c_str());
    std::printf("tracks (%zu; those with 10 or more notes make the chart):\n", midi.tracks.size());
    for (size_t i = 0; i < midi.tracks.size(); ++i) {
        const auto& t = midi.tracks[i];
        // Tracks below the minimum are still listed, with a mark, so an author can see why their
        // notes are absent from the rows.
        std::printf("  %3zu  %6zu notes  %s%s\n", i + 1, t.notes.size(), t.trackName.c_str(),
                    t.notes.size() >= MidiData::kMinChartTrackNotes ? "" : "  (left out)");
    }
    std::printf("rows: %zu\n", chart.list_group_notes.size());
    // The column widths repeat those of the row format below; change both together or the headings
    // drift off their columns.
    std::printf("%7s %10s %5s %10s %9s %7s %-5s %8s %10s  %s\n", "row", "group s", "pitch", "start s",
                "length s", "ticks", "kind", "height", "y", "notes");
    for (size_t i = 0; i < chart.list_group_notes.size(); ++i) {
        const NoteGroup& row = chart.list_group_notes[i];
        const NoteData& m = *row.mainNote;
        std::string notes;
        if (!row.notes) {
            notes = "-";
        } else if (row.notes->empty()) {
            notes = "(silent)";
        } else {
            // Pitches are joined with spaces, so a row with notes 60, 64 and 67 shows "60 64 67".
            for (const auto& n : *row.notes) notes += (notes.empty() ? "" : " ") + std::to_string(n->pitch);
        }
        std::printf("%7zu %10.3f %5d %10.3f %9.3f %7d %-5s %8.3f %10.3f  %s\n", i, row.timeAppearGroup,
                    m.pitch, m.timeAppear, m.duration, m.totalTick, chart.IsShortTile(row) ? "short" : "long",
                    chart.TileHeight(row), chart.TileY(row), notes.c_str());
    }
}

// Reads, parses, builds and only then prints, so a failure in any of the first three steps leaves
// standard output empty.
void RunChart(const ChartOptions& o) {
    const std::vector<uint8_t> bytes = ReadFile(o.file);
    platform::Log::SetPrintLevel(platform::LogLevel::Warning);  // keep the chart's diagnostics off the output
    auto midi = MidiToNotes::Midi2Notes(bytes);
    if (!midi) Fail(o.file + ": " + midi.error());
    SongChart chart;
    // The last argument selects sample mode, in which notes are grouped into rows; in recording
    // mode each note gets its own row.
    if (platform::Status s = chart.Build(*midi, o.tickPerTile, o.mode == "sample"); !s)
        Fail(o.file + ": " + s.error());
    if (o.json)
        PrintJson(*midi, chart);
    else
        PrintTable(o, *midi, chart);
}

}  // namespace

void AddChartCommand(CLI::App& app) {
    auto options = std::make_shared<ChartOptions>();
    CLI::App* cmd = app.add_subcommand("chart", "Print the chart of rows that a song's MIDI file gives");
    // ExistingFile turns away a missing path or a directory while the command line is parsed,
    // before RunChart runs.
    cmd->add_option("file", options->file, "The song's MIDI file")->required()->check(CLI::ExistingFile);
    cmd->add_option("--tick-per-tile", options->tickPerTile,
                    "MIDI ticks in one tile length (the song's tickPerTile)")
        ->check(CLI::Range(1, 1 << 30))
        ->capture_default_str();
    // IsMember limits the text to these two words, which is why RunChart can take everything other
    // than "sample" as recording.
    cmd->add_option("--mode", options->mode,
                    "sample: no recording, notes grouped into rows; recording: a row per note")
        ->check(CLI::IsMember({"sample", "recording"}))
        ->capture_default_str();
    cmd->add_flag("--json", options->json, "Print the chart as JSON");
    cmd->callback([options] { RunChart(*options); });
}
