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

std::string Hex(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    s += digits[(v >> 4) & 0xF];
    s += digits[v & 0xF];
    return s;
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

class TrackReader {
public:
    TrackReader(std::span<const uint8_t> chunk, size_t fileOffset, int trackNumber, MidiFile& file)
        : p_(chunk.data()),
          begin_(chunk.data()),
          end_(chunk.data() + chunk.size()),
          fileOffset_(fileOffset),
          trackNumber_(trackNumber),
          file_(file) {}

    Status Read(MidiTrack& track) {
        track.events.reserve((end_ - p_) / 3);
        uint64_t tick = 0;
        uint8_t running = 0;
        bool haveName = false;
        while (p_ < end_) {
            uint32_t delta = 0;
            if (Status s = ReadVlq(delta, "delta time"); !s) return s;
            tick += delta;
            if (p_ >= end_) return Fail("the track ends after a delta time, before its event");
            MidiEvent e;
            e.tick = tick;
            const uint8_t b = *p_;
            if (b == 0xFF) {
                ++p_;
                if (p_ >= end_) return Fail("meta event without a type");
                const uint8_t type = *p_++;
                uint32_t len = 0;
                if (Status s = ReadPayload(track, e, len, "meta event"); !s) return s;
                e.kind = MidiEventKind::Meta;
                e.status = 0xFF;
                e.data1 = type;
                const uint8_t* data = track.payload.data() + e.dataOffset;
                if (type == 0x2F) {
                    track.events.push_back(e);
                    break;  // End of Track: anything after it in the chunk is padding
                }
                if (type == 0x03 && !haveName) {
                    track.name.assign(reinterpret_cast<const char*>(data), len);
                    haveName = true;
                } else if (type == 0x51) {
                    if (len < 3) return Fail("Set Tempo event with " + std::to_string(len) + " data bytes");
                    const uint32_t mpqn = (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
                    if (mpqn == 0) return Fail("Set Tempo event of 0 microseconds per quarter note");
                    if (!file_.firstTempo) file_.firstTempo = mpqn;
                } else if (type == 0x58) {
                    if (len < 2)
                        return Fail("Time Signature event with " + std::to_string(len) + " data bytes");
                    if (!file_.firstTimeSignature)
                        file_.firstTimeSignature = MidiTimeSignature{data[0], data[1]};
                }
            } else if (b == 0xF0 || b == 0xF7) {
                ++p_;
                uint32_t len = 0;
                if (Status s = ReadPayload(track, e, len, "SysEx event"); !s) return s;
                e.kind = MidiEventKind::SysEx;
                e.status = b;
            } else if (b > 0xF0) {
                return Fail("unexpected status byte " + Hex(b));
            } else {
                uint8_t status;
                if (b & 0x80) {
                    status = b;
                    running = b;
                    ++p_;
                } else if (running) {
                    status = running;  // running status: the data bytes follow the delta at once
                } else {
                    return Fail("data byte " + Hex(b) + " without a status byte");
                }
                const uint8_t type = status & 0xF0;
                const int n = (type == 0xC0 || type == 0xD0) ? 1 : 2;
                if (end_ - p_ < n) return Fail("channel message cut off by the end of the track");
                if ((p_[0] & 0x80) || (n == 2 && (p_[1] & 0x80)))
                    return Fail("channel message " + Hex(status) + " with a data byte above 0x7F");
                e.status = status;
                e.data1 = p_[0];
                e.data2 = n == 2 ? p_[1] : 0;
                p_ += n;
                if (type == 0x90 && e.data2 > 0)
                    e.kind = MidiEventKind::NoteOn;
                else if (type == 0x80 || type == 0x90)
                    e.kind = MidiEventKind::NoteOff;
                else
                    e.kind = MidiEventKind::Channel;
            }
            track.events.push_back(e);
        }
        return {};
    }

private:
    Status ReadVlq(uint32_t& value, const char* what) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (p_ >= end_) return Fail(std::string(what) + " cut off by the end of the track");
            const uint8_t b = *p_++;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return {};
        }
        return Fail(std::string(what) + " longer than 4 bytes");
    }

    Status ReadPayload(MidiTrack& track, MidiEvent& e, uint32_t& len, const char* what) {
        const uint8_t* start = p_;
        if (Status s = ReadVlq(len, what); !s) return s;
        if (len > uint64_t(end_ - p_)) {
            p_ = start;
            return Fail(std::string(what) + " length " + std::to_string(len) +
                        " runs past the end of the track (" + std::to_string(end_ - start) + " bytes left)");
        }
        e.dataOffset = uint32_t(track.payload.size());
        e.dataLength = len;
        track.payload.insert(track.payload.end(), p_, p_ + len);
        p_ += len;
        return {};
    }

    Error Fail(const std::string& why) const {
        return MakeError("track " + std::to_string(trackNumber_) + ": " + why + " (offset " +
                         std::to_string(fileOffset_ + (p_ - begin_)) + ")");
    }

    const uint8_t* p_;
    const uint8_t* begin_;
    const uint8_t* end_;
    size_t fileOffset_;
    int trackNumber_;
    MidiFile& file_;
};

}  // namespace

Expected<MidiFile> MidiFile::Parse(std::span<const uint8_t> bytes) {
    bytes = UnwrapRiff(bytes);
    if (!HasTag(bytes, 0, "MThd")) return MakeError("not a Standard MIDI File: no MThd header");
    if (bytes.size() < 14)
        return MakeError("truncated header chunk: " + std::to_string(bytes.size()) + " bytes");
    const uint32_t headerLen = ReadU32(&bytes[4]);
    if (headerLen < 6)
        return MakeError("header chunk of " + std::to_string(headerLen) + " bytes, 6 expected");
    if (headerLen > bytes.size() - 8) return MakeError("header chunk length runs past the end of the file");

    MidiFile file;
    file.format = ReadU16(&bytes[8]);
    const uint16_t trackCount = ReadU16(&bytes[10]);
    file.division = ReadU16(&bytes[12]);
    // The low 15 bits count as ticks per quarter note even for SMPTE divisions.
    file.ticksPerQuarterNote = file.division & 0x7FFF;
    if (file.ticksPerQuarterNote == 0) return MakeError("division of 0 ticks per quarter note");

    size_t pos = 8 + size_t(headerLen);
    while (file.tracks.size() < trackCount) {
        const std::string where =
            "track " + std::to_string(file.tracks.size() + 1) + " of " + std::to_string(trackCount);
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
            MidiTrack track;
            TrackReader reader(bytes.subspan(pos + 8, len), pos + 8, int(file.tracks.size()) + 1, file);
            if (Status s = reader.Read(track); !s) return MakeError(s.error());
            file.tracks.push_back(std::move(track));
        }
        pos += 8 + size_t(len);
    }
    return file;
}

}  // namespace platform
