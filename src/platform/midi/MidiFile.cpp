/*
 * Implements the parts of MIDI file opening that do not depend on the visitor type. ReadHeader
 * runs first: it strips a RIFF wrapper, fills in format and division, and leaves the read position
 * on the first chunk. NextTrackChunk then hands out one track payload per call, and a TrackChecker
 * gathers name, tempo and time signature while that payload is decoded. The first tempo and time
 * signature live in the shared MidiFile, so they carry over from track to track.
 */
#include "platform/midi/MidiFile.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// The size test comes first, so a tag too near the end counts as absent and nothing past the bytes
// is read. `tag` must hold at least 4 characters.
bool HasTag(std::span<const uint8_t> bytes, size_t at, std::string_view tag) {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag.data(), 4) == 0;
}

// A MIDI file wrapped in a RIFF "RMID" container: the SMF is the payload of its "data" chunk.
std::span<const uint8_t> UnwrapRiff(std::span<const uint8_t> bytes) {
    if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "RMID")) return bytes;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        // RIFF lengths are little-endian, unlike the big-endian ones ReadU32 takes.
        const uint32_t len = uint32_t(bytes[pos + 4]) | (uint32_t(bytes[pos + 5]) << 8) |
                             (uint32_t(bytes[pos + 6]) << 16) | (uint32_t(bytes[pos + 7]) << 24);
        const size_t left = bytes.size() - pos - 8;
        // A data chunk claiming more than is there is cut to the remaining bytes instead of
        // refused.
        if (HasTag(bytes, pos, "data")) return bytes.subspan(pos + 8, len < left ? len : left);
        // Nothing can follow such a chunk; stopping here also keeps `pos` within the bytes.
        if (len >= left) break;
        // RIFF pads odd payloads to an even size: a length of 5 advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + len + (len & 1);
    }
    // Without a data chunk the wrapper itself comes back, and ReadHeader refuses it for lacking
    // MThd.
    return bytes;
}

}  // namespace

namespace midi_detail {
// Shows the low byte only, as two digits: 10 gives "0x0A".
std::string Hex(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    s += digits[(v >> 4) & 0xF];
    s += digits[v & 0xF];
    return s;
}
}  // namespace midi_detail

Status MidiFile::ReadHeader(std::span<const uint8_t>& bytes, size_t& pos, uint16_t& trackCount) {
    bytes = UnwrapRiff(bytes);
    if (!HasTag(bytes, 0, "MThd")) return MakeError("not a Standard MIDI File: no MThd header");
    if (bytes.size() < 14)
        return MakeError("truncated header chunk: " + std::to_string(bytes.size()) + " bytes");
    const uint32_t headerLen = ReadU32(&bytes[4]);
    if (headerLen < 6)
        return MakeError("header chunk of " + std::to_string(headerLen) + " bytes, 6 expected");
    // The 14-byte check above keeps this subtraction from wrapping.
    if (headerLen > bytes.size() - 8) return MakeError("header chunk length runs past the end of the file");
    format_ = ReadU16(&bytes[8]);
    trackCount = ReadU16(&bytes[10]);
    division_ = ReadU16(&bytes[12]);
    // Every time in seconds divides by it.
    if (ticksPerQuarterNote() == 0) return MakeError("division of 0 ticks per quarter note");
    // Steps by the stored length, so a header longer than 6 bytes has its extra bytes skipped.
    pos = 8 + size_t(headerLen);
    return {};
}

Expected<std::span<const uint8_t>> MidiFile::NextTrackChunk(std::span<const uint8_t> bytes, size_t& pos,
                                                            uint16_t trackCount) const {
    // Tracks are stored only once checked, so the one being looked for is number size() + 1.
    const std::string where =
        "track " + std::to_string(tracks_.size() + 1) + " of " + std::to_string(trackCount);
    for (;;) {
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
        const size_t at = pos + 8;
        // `len` was checked against `left`, so `pos` never passes the end and the subtractions
        // above cannot wrap.
        pos = at + size_t(len);
        if (isTrack) return bytes.subspan(at, len);
    }
}

void MidiFile::TrackChecker::Meta(const MidiEvent& e) {
    const auto& d = e.data;
    // The flag, not the text, marks the name as taken, so an empty first name still wins over
    // later ones.
    if (e.data1 == 0x03 && !haveName_) {
        track_.name.assign(reinterpret_cast<const char*>(d.data()), d.size());
        haveName_ = true;
    } else if (e.data1 == 0x51) {
        if (d.size() < 3) {
            // Tempo is a 24-bit big-endian number: 07 A1 20 gives 500000 microseconds. Later tempo
            // events are still validated, though only the first is kept.
            error_ = "Set Tempo event with " + std::to_string(d.size()) + " data bytes";
        } else if (const uint32_t mpqn = (uint32_t(d[0]) << 16) | (uint32_t(d[1]) << 8) | d[2]; !mpqn) {
            error_ = "Set Tempo event of 0 microseconds per quarter note";
        } else if (!file_.firstTempo_) {
            file_.firstTempo_ = mpqn;
        }
    } else if (e.data1 == 0x58) {
        if (d.size() < 2)
            error_ = "Time Signature event with " + std::to_string(d.size()) + " data bytes";
        else if (!file_.firstTimeSignature_)
            file_.firstTimeSignature_ = MidiTimeSignature{d[0], d[1]};
    }
    // The offset is that of the event's payload within the chunk; Finish adds the chunk's own
    // offset.
    if (!error_.empty()) errorOffset_ = size_t(d.data() - track_.chunk.data());
}

Expected<MidiFile::Track> MidiFile::TrackChecker::Finish(bool decoded, std::string decodeError,
                                                         size_t decodeErrorOffset, size_t number,
                                                         size_t chunkOffset) {
    // Moves the track out, so call this once, after decoding.
    if (error_.empty() && decoded) return std::move(track_);
    const bool metaFirst = !error_.empty();  // decoding goes on after a bad meta event
    return MakeError("track " + std::to_string(number) + ": " + (metaFirst ? error_ : decodeError) +
                     " (offset " +
                     std::to_string(chunkOffset + (metaFirst ? errorOffset_ : decodeErrorOffset)) + ")");
}

Expected<MidiFile> MidiFile::Open(std::span<const uint8_t> bytes) {
    struct NoVisitor {
        void BeginTrack(const MidiFile&, size_t, size_t) {}
        void operator()(const MidiEvent&) {}
    } none;
    return Open(bytes, none);
}

std::vector<MidiEvent> MidiFile::Events(size_t track) const {
    std::vector<MidiEvent> events;
    // The lambda has no Notes(), so notes arrive singly and in order with the other events.
    // Payload spans still point into the bytes given to Open().
    ForEachEvent(track, [&](const MidiEvent& e) { events.push_back(e); });
    return events;
}

}  // namespace platform
