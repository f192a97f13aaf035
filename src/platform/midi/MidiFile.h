#pragma once
// Standard MIDI File reader: the header, every track's events with absolute tick times, and the
// song-wide first tempo and first time signature. Bad bytes give an error with a reason, never a
// crash; every length field is checked against the bytes that are really there before it is used.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Expected.h"

namespace platform {

enum class MidiEventKind : uint8_t {
    NoteOn,   // 9n with velocity > 0
    NoteOff,  // 8n, or 9n with velocity 0
    Channel,  // any other channel message (An, Bn, Cn, Dn, En)
    Meta,     // FF type length data
    SysEx,    // F0 or F7 length data
};

struct MidiEvent {
    uint64_t tick = 0;  // absolute, from the start of the track
    MidiEventKind kind = MidiEventKind::Channel;
    uint8_t status = 0;       // channel status byte, 0xFF for meta, 0xF0/0xF7 for SysEx
    uint8_t data1 = 0;        // note number for notes; meta type for meta events
    uint8_t data2 = 0;        // velocity for notes
    uint32_t dataOffset = 0;  // meta/SysEx payload: MidiTrack::payload[dataOffset, +dataLength)
    uint32_t dataLength = 0;

    uint8_t channel() const { return status & 0x0F; }
    bool isNote() const { return kind == MidiEventKind::NoteOn || kind == MidiEventKind::NoteOff; }
};

struct MidiTrack {
    std::string name;               // the first Sequence/Track Name (FF 03) of the track; empty without one
    std::vector<MidiEvent> events;  // in stored order
    std::vector<uint8_t> payload;   // the data of its meta and SysEx events, back to back

    std::span<const uint8_t> Data(const MidiEvent& e) const {
        return std::span<const uint8_t>(payload).subspan(e.dataOffset, e.dataLength);
    }
};

struct MidiTimeSignature {
    uint8_t numerator = 4;
    uint8_t denominatorExponent = 2;  // as stored: 2 means quarter notes
};

struct MidiFile {
    uint16_t format = 0;
    uint16_t division = 0;             // raw header word
    uint16_t ticksPerQuarterNote = 0;  // low 15 bits of the division, never 0
    std::vector<MidiTrack> tracks;
    // First Set Tempo and first Time Signature of the file, in track order then stored order.
    std::optional<uint32_t> firstTempo;  // microseconds per quarter note, never 0
    std::optional<MidiTimeSignature> firstTimeSignature;

    static Expected<MidiFile> Parse(std::span<const uint8_t> bytes);
};

}  // namespace platform
