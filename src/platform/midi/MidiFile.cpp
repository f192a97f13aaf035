#include "platform/midi/MidiFile.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

bool HasTag(std::span<const uint8_t> bytes, size_t at, std::string_view tag) {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag.data(), 4) == 0;
}

// A MIDI file wrapped in a RIFF "RMID" container: the SMF is the payload of its "data" chunk.
std::span<const uint8_t> UnwrapRiff(std::span<const uint8_t> bytes) {
    if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "RMID")) return bytes;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t len = uint32_t(bytes[pos + 4]) | (uint32_t(bytes[pos + 5]) << 8) |
                             (uint32_t(bytes[pos + 6]) << 16) | (uint32_t(bytes[pos + 7]) << 24);
        const size_t left = bytes.size() - pos - 8;
        if (HasTag(bytes, pos, "data")) return bytes.subspan(pos + 8, len < left ? len : left);
        if (len >= left) break;
        pos += 8 + len + (len & 1);
    }
    return bytes;
}

}  // namespace

namespace midi_detail {
std::string Hex(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    s += digits[(v >> 4) & 0xF];
    s += digits[v & 0xF];
    return s;
}
}  // namespace midi_detail

Expected<MidiFile> MidiFile::Open(std::span<const uint8_t> bytes) {
    bytes = UnwrapRiff(bytes);
    if (!HasTag(bytes, 0, "MThd")) return MakeError("not a Standard MIDI File: no MThd header");
    if (bytes.size() < 14)
        return MakeError("truncated header chunk: " + std::to_string(bytes.size()) + " bytes");
    const uint32_t headerLen = ReadU32(&bytes[4]);
    if (headerLen < 6)
        return MakeError("header chunk of " + std::to_string(headerLen) + " bytes, 6 expected");
    if (headerLen > bytes.size() - 8) return MakeError("header chunk length runs past the end of the file");

    MidiFile file;
    file.format_ = ReadU16(&bytes[8]);
    const uint16_t trackCount = ReadU16(&bytes[10]);
    file.division_ = ReadU16(&bytes[12]);
    // Every time in seconds divides by it.
    if (file.ticksPerQuarterNote() == 0) return MakeError("division of 0 ticks per quarter note");

    size_t pos = 8 + size_t(headerLen);
    while (file.tracks_.size() < trackCount) {
        const size_t number = file.tracks_.size() + 1;
        const std::string where = "track " + std::to_string(number) + " of " + std::to_string(trackCount);
        if (pos == bytes.size()) return MakeError("file ends before " + where);
        if (bytes.size() - pos < 8)
            return MakeError("truncated chunk header before " + where + " (offset " + std::to_string(pos) +
                             ")");
        const uint32_t len = ReadU32(&bytes[pos + 4]);
        const size_t left = bytes.size() - pos - 8;
        const bool isTrack = HasTag(bytes, pos, "MTrk");
        if (len > left)
            return MakeError(std::string(isTrack ? "" : "unknown ") + "chunk at offset " +
                             std::to_string(pos) + (isTrack ? " (" + where + ")" : "") + " claims " +
                             std::to_string(len) + " bytes but only " + std::to_string(left) + " remain");
        if (isTrack) {
            Track track{bytes.subspan(pos + 8, len), {}};
            const uint8_t* base = track.chunk.data();
            bool haveName = false;
            std::string metaError;
            size_t metaErrorOffset = 0;
            auto check = [&](const MidiEvent& e) {
                if (e.kind != MidiEventKind::Meta || !metaError.empty()) return;
                const auto& d = e.data;
                if (e.data1 == 0x03 && !haveName) {
                    track.name.assign(reinterpret_cast<const char*>(d.data()), d.size());
                    haveName = true;
                } else if (e.data1 == 0x51) {
                    if (d.size() < 3) {
                        metaError = "Set Tempo event with " + std::to_string(d.size()) + " data bytes";
                    } else if (const uint32_t mpqn = (uint32_t(d[0]) << 16) | (uint32_t(d[1]) << 8) | d[2];
                               !mpqn) {
                        metaError = "Set Tempo event of 0 microseconds per quarter note";
                    } else if (!file.firstTempo_) {
                        file.firstTempo_ = mpqn;
                    }
                } else if (e.data1 == 0x58) {
                    if (d.size() < 2)
                        metaError = "Time Signature event with " + std::to_string(d.size()) + " data bytes";
                    else if (!file.firstTimeSignature_)
                        file.firstTimeSignature_ = MidiTimeSignature{d[0], d[1]};
                }
                if (!metaError.empty()) metaErrorOffset = size_t(d.data() - base);
            };
            std::string error;
            size_t offset = 0;
            const bool decoded = midi_detail::DecodeTrack(track.chunk, check, &error, &offset);
            if (!metaError.empty()) {
                error = metaError;  // it came first
                offset = metaErrorOffset;
            }
            if (!decoded || !metaError.empty())
                return MakeError("track " + std::to_string(number) + ": " + error + " (offset " +
                                 std::to_string(pos + 8 + offset) + ")");
            file.tracks_.push_back(std::move(track));
        }
        pos += 8 + size_t(len);
    }
    return file;
}

std::vector<MidiEvent> MidiFile::Events(size_t track) const {
    std::vector<MidiEvent> events;
    ForEachEvent(track, [&](const MidiEvent& e) { events.push_back(e); });
    return events;
}

}  // namespace platform
