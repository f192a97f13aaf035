#pragma once
// Standard MIDI File reader. Open() checks the whole file once and reads the header, every track's
// name, and the song-wide first tempo and first time signature; ForEachEvent() then walks a track's
// events with absolute tick times without storing them. Bad bytes give an error with a reason, never a
// crash; every length field is checked against the bytes that are really there before it is used.
// The reader is a view: the bytes given to Open() must outlive it.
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
    uint8_t status = 0;             // channel status byte, 0xFF for meta, 0xF0/0xF7 for SysEx
    uint8_t data1 = 0;              // note number for notes; meta type for meta events
    uint8_t data2 = 0;              // velocity for notes
    std::span<const uint8_t> data;  // meta and SysEx payload, inside the file's bytes

    uint8_t channel() const { return status & 0x0F; }
    bool isNote() const { return kind == MidiEventKind::NoteOn || kind == MidiEventKind::NoteOff; }
};

// A Note On or Note Off as handed over in batches to a sink that takes them (see DecodeTrack). The
// fields are wider than their values on purpose: a sink writing bytes could alias anything, which
// would keep the decoder from holding its cursors in registers.
struct MidiNoteEvent {
    uint64_t tick;
    uint16_t pitch;
    uint16_t velocity;
    uint16_t on;  // 1: Note On, 0: Note Off
};

struct MidiTimeSignature {
    uint8_t numerator = 4;
    uint8_t denominatorExponent = 2;  // as stored: 2 means quarter notes
};

namespace midi_detail {

// Decodes one track chunk, calling sink(const MidiEvent&) for each event. Returns false with a reason
// in *error on the first bad byte. Stops after End of Track; a missing End of Track is accepted.
// A sink with Notes(std::span<const MidiNoteEvent>) gets its note events that way instead, in batches
// gathered in the decoder's own locals; every batch comes before the events that follow it.
template <class Sink>
bool DecodeTrack(std::span<const uint8_t> chunk, Sink&& sink, std::string* error, size_t* errorOffset);

}  // namespace midi_detail

class MidiFile {
public:
    // The largest song file any tool or screen reads: far above any song (a long piano piece is
    // well under 1 MB), and it keeps a stray path from filling the memory.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    static Expected<MidiFile> Open(std::span<const uint8_t> bytes);
    // Open() that also hands every event to the visitor in the same pass, so a reader of the notes does
    // not decode the file twice: visitor.BeginTrack(file, index, chunkBytes) before each track, then
    // visitor(const MidiEvent&) for each of its events (a visitor with Notes() gets the note events in
    // batches there, see DecodeTrack). `file` is the one being read: its header, and
    // its first tempo and time signature as far as read, are there already. When Open() fails the
    // visitor has seen part of the file.
    template <class Visitor>
    static Expected<MidiFile> Open(std::span<const uint8_t> bytes, Visitor& visitor);

    uint16_t format() const { return format_; }
    uint16_t division() const { return division_; }  // raw header word
    // The low 15 bits of the division, used as ticks per quarter note even for SMPTE divisions; never 0.
    uint16_t ticksPerQuarterNote() const { return division_ & 0x7FFF; }
    // First Set Tempo and first Time Signature of the file, in track order then stored order.
    std::optional<uint32_t> firstTempo() const { return firstTempo_; }  // microseconds per quarter, never 0
    std::optional<MidiTimeSignature> firstTimeSignature() const { return firstTimeSignature_; }

    size_t trackCount() const { return tracks_.size(); }
    // The text of the track's first Sequence/Track Name event; empty without one.
    const std::string& trackName(size_t track) const { return tracks_[track].name; }

    // Calls f(const MidiEvent&) for each event of the track, in stored order.
    template <class F>
    void ForEachEvent(size_t track, F&& f) const {
        midi_detail::DecodeTrack(tracks_[track].chunk, f, nullptr, nullptr);
    }
    std::vector<MidiEvent> Events(size_t track) const;

private:
    struct Track {
        std::span<const uint8_t> chunk;
        std::string name;
    };
    // Reads what the track's meta events tell (its name, the song's first tempo and time signature)
    // and keeps the first bad one, which Open() reports even if the bytes after it decode.
    class TrackChecker {
    public:
        TrackChecker(MidiFile& file, std::span<const uint8_t> chunk) : file_(file), track_{chunk, {}} {}
        void operator()(const MidiEvent& e) {
            if (e.kind == MidiEventKind::Meta && error_.empty()) Meta(e);
        }
        // The track, or the error of its meta events or of its decoding (decoded false), whichever came
        // first, placed at its offset in the file.
        Expected<Track> Finish(bool decoded, std::string decodeError, size_t decodeErrorOffset, size_t number,
                               size_t chunkOffset);

    private:
        void Meta(const MidiEvent& e);
        MidiFile& file_;
        Track track_;
        bool haveName_ = false;
        std::string error_;
        size_t errorOffset_ = 0;
    };

    // Checks the header and leaves `bytes` on the SMF itself (inside a RIFF wrapper, if any) and `pos`
    // after the header chunk.
    Status ReadHeader(std::span<const uint8_t>& bytes, size_t& pos, uint16_t& trackCount);
    // The next track chunk's payload from `pos`, skipping unknown chunks; `pos` moves past it.
    Expected<std::span<const uint8_t>> NextTrackChunk(std::span<const uint8_t> bytes, size_t& pos,
                                                      uint16_t trackCount) const;

    uint16_t format_ = 0;
    uint16_t division_ = 0;
    std::optional<uint32_t> firstTempo_;
    std::optional<MidiTimeSignature> firstTimeSignature_;
    std::vector<Track> tracks_;
};

namespace midi_detail {

std::string Hex(unsigned v);

template <class Sink>
bool DecodeTrack(std::span<const uint8_t> chunk, Sink&& sink, std::string* error, size_t* errorOffset) {
    const uint8_t* const begin = chunk.data();
    const uint8_t* const end = begin + chunk.size();
    const uint8_t* p = begin;
    auto fail = [&](const char* what, const std::string& detail = {}) {
        if (error) *error = what + detail;
        if (errorOffset) *errorOffset = size_t(p - begin);
        return false;
    };
    // Variable-length quantity: at most 4 bytes of 7 bits.
    auto vlq = [&](uint32_t& value) -> int {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (p >= end) return -1;
            const uint8_t b = *p++;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return 1;
        }
        return -2;
    };
    uint64_t tick = 0;
    uint8_t running = 0;
    MidiEvent e;
    constexpr bool kBatches = requires(std::span<const MidiNoteEvent> notes) { sink.Notes(notes); };
    constexpr size_t kBatch = kBatches ? 256 : 1;
    MidiNoteEvent batch[kBatch];
    MidiNoteEvent* batchEnd = batch;
    auto flush = [&] {
        if constexpr (kBatches) {
            if (batchEnd != batch) sink.Notes(std::span<const MidiNoteEvent>(batch, batchEnd));
            batchEnd = batch;
        }
    };
    while (p < end) {
        uint32_t delta = *p;
        if (delta < 0x80) {  // most delta times fit one byte
            ++p;
        } else if (int r = vlq(delta); r < 0) {
            return fail(r == -1 ? "delta time cut off by the end of the track"
                                : "delta time longer than 4 bytes");
        }
        tick += delta;
        if (p >= end) return fail("the track ends after a delta time, before its event");
        const uint8_t b = *p;
        if (b < 0xF0) {
            uint8_t status = b;
            if (b & 0x80) {
                running = b;
                ++p;
            } else if (running) {
                status = running;  // running status: the data bytes follow the delta at once
            } else {
                return fail("data byte without a status byte: ", Hex(b));
            }
            const uint8_t type = status & 0xF0;
            if constexpr (kBatches) {
                if ((type | 0x10) == 0x90) {  // 8n or 9n; Note On or Off told without a branch
                    if (end - p < 2) return fail("channel message cut off by the end of the track");
                    const uint8_t pitch = p[0] & 0x7F;
                    const uint8_t velocity = p[1] & 0x7F;
                    p += 2;
                    *batchEnd++ = {tick, pitch, velocity, uint16_t(((type >> 4) & 1) & (velocity != 0))};
                    if (batchEnd == batch + kBatch) flush();
                    continue;
                }
            }
            const bool oneByte = type == 0xC0 || type == 0xD0;
            if (end - p < (oneByte ? 1 : 2)) return fail("channel message cut off by the end of the track");
            // The status fixes the message length, so a data byte above 0x7F (some writers store
            // velocities up to 0xFF) is cut to the 7 bits MIDI defines instead of failing the file.
            const uint8_t data1 = p[0] & 0x7F;
            const uint8_t data2 = oneByte ? 0 : p[1] & 0x7F;
            p += oneByte ? 1 : 2;
            const MidiEventKind kind = type == 0x90 ? (data2 ? MidiEventKind::NoteOn : MidiEventKind::NoteOff)
                                       : type == 0x80 ? MidiEventKind::NoteOff
                                                      : MidiEventKind::Channel;
            flush();
            e.tick = tick;
            e.status = status;
            e.data1 = data1;
            e.data2 = data2;
            e.kind = kind;
            e.data = {};
            sink(static_cast<const MidiEvent&>(e));
            continue;
        }
        if (b != 0xFF && b != 0xF0 && b != 0xF7) return fail("unexpected status byte ", Hex(b));
        ++p;
        const bool meta = b == 0xFF;
        if (meta && p >= end) return fail("meta event without a type");
        e.data1 = meta ? *p++ : 0;
        const char* what = meta ? "meta event" : "SysEx event";
        uint32_t len;
        if (int r = vlq(len); r < 0)
            return fail(what,
                        r == -1 ? " length cut off by the end of the track" : " length longer than 4 bytes");
        if (len > uint64_t(end - p))
            return fail(what, " length " + std::to_string(len) + " runs past the end of the track (" +
                                  std::to_string(end - p) + " bytes left)");
        flush();
        e.tick = tick;
        e.kind = meta ? MidiEventKind::Meta : MidiEventKind::SysEx;
        e.status = b;
        e.data2 = 0;
        e.data = std::span<const uint8_t>(p, len);
        p += len;
        sink(static_cast<const MidiEvent&>(e));
        if (meta && e.data1 == 0x2F) break;  // End of Track: anything after it in the chunk is padding
    }
    flush();
    return true;
}

// Hands each event to the checker and the visitor. The checker reads meta events only, so a visitor
// that takes note batches gets them.
template <class Checker, class Visitor>
struct Both {
    Checker& check;
    Visitor& visitor;
    void operator()(const MidiEvent& e) {
        check(e);
        visitor(e);
    }
    void Notes(std::span<const MidiNoteEvent> notes) requires requires { visitor.Notes(notes); }
    { visitor.Notes(notes); }
};

}  // namespace midi_detail

template <class Visitor>
Expected<MidiFile> MidiFile::Open(std::span<const uint8_t> bytes, Visitor& visitor) {
    MidiFile file;
    size_t pos = 0;
    uint16_t trackCount = 0;
    if (Status header = file.ReadHeader(bytes, pos, trackCount); !header) return MakeError(header.error());
    while (file.tracks_.size() < trackCount) {
        auto chunk = file.NextTrackChunk(bytes, pos, trackCount);
        if (!chunk) return MakeError(chunk.error());
        const size_t index = file.tracks_.size();
        visitor.BeginTrack(file, index, chunk->size());
        TrackChecker check(file, *chunk);
        std::string error;
        size_t offset = 0;
        midi_detail::Both<TrackChecker, Visitor> both{check, visitor};
        const bool decoded = midi_detail::DecodeTrack(*chunk, both, &error, &offset);
        auto track =
            check.Finish(decoded, std::move(error), offset, index + 1, size_t(chunk->data() - bytes.data()));
        if (!track) return MakeError(track.error());
        file.tracks_.push_back(std::move(*track));
    }
    return file;
}

}  // namespace platform
