/*
 * Assembles a MIDI file in two layers: MidiBuilder keeps the chunks in the order they were added,
 * and a TrackBuilder keeps the events of one track. The event helpers all end in Raw, which stores
 * bytes unchecked, so malformed events can be built too. Delta times, running status and chunk
 * lengths are worked out only when Build asks each track for its Body.
 */
#pragma once
// Builds small Standard MIDI Files in memory for tests. Events are given at absolute ticks; events at
// the same tick keep the order they were added in.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace testmidi {

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
inline void PutU16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
// Writes a variable-length quantity: seven bits a byte, highest group first, the top bit set on
// all but the last. The groups are gathered from the low end and then written backwards, so 480
// gives 83 60. Five bytes are enough for 32 bits.
inline void PutVlq(Bytes& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) out.push_back(buf[--n]);
}

class TrackBuilder {
public:
    // Raw event bytes (status included, or left out to rely on running status).
    TrackBuilder& Raw(uint64_t tick, Bytes bytes) {
        events_.push_back({tick, std::move(bytes)});
        return *this;
    }
    // The channel is OR-ed into the status byte, so it must be 0 to 15; a larger value would alter
    // the message type.
    TrackBuilder& On(uint64_t tick, uint8_t pitch, uint8_t velocity = 100, uint8_t channel = 0) {
        return Raw(tick, {uint8_t(0x90 | channel), pitch, velocity});
    }
    TrackBuilder& Off(uint64_t tick, uint8_t pitch, uint8_t channel = 0) {
        return Raw(tick, {uint8_t(0x80 | channel), pitch, 64});
    }
    // The Off is stored right after its On. For two touching notes of one pitch, add the earlier
    // first: its Off then precedes the next On at the shared tick.
    TrackBuilder& Note(uint64_t tick, uint32_t length, uint8_t pitch, uint8_t velocity = 100) {
        On(tick, pitch, velocity);
        return Off(tick + length, pitch);
    }
    TrackBuilder& Meta(uint64_t tick, uint8_t type, Bytes data) {
        Bytes e{0xFF, type};
        PutVlq(e, uint32_t(data.size()));
        e.insert(e.end(), data.begin(), data.end());
        return Raw(tick, std::move(e));
    }
    TrackBuilder& Name(std::string_view name, uint64_t tick = 0) {
        return Meta(tick, 0x03, Bytes(name.begin(), name.end()));
    }
    // The event holds 24 bits, highest byte first: 500000 microseconds, or 120 quarter notes a
    // minute, gives 07 A1 20.
    TrackBuilder& Tempo(uint32_t microsPerQuarter, uint64_t tick = 0) {
        return Meta(
            tick, 0x51,
            {uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)});
    }
    // The denominator is given as a power of two, so 6/8 is TimeSignature(6, 3).
    TrackBuilder& TimeSignature(uint8_t numerator, uint8_t denominatorExponent, uint64_t tick = 0) {
        return Meta(tick, 0x58, {numerator, denominatorExponent, 24, 8});
    }
    // The length covers `data` alone and no closing F7 is added; include it in `data` where the
    // event needs one.
    TrackBuilder& SysEx(uint64_t tick, Bytes data, uint8_t status = 0xF0) {
        Bytes e{status};
        PutVlq(e, uint32_t(data.size()));
        e.insert(e.end(), data.begin(), data.end());
        return Raw(tick, std::move(e));
    }
    // Leaves the End of Track event out.
    TrackBuilder& NoEndOfTrack() {
        endOfTrack_ = false;
        return *this;
    }
    // Writes channel messages with running status where the status repeats.
    TrackBuilder& RunningStatus() {
        runningStatus_ = true;
        return *this;
    }

    Bytes Body() const {
        std::vector<const Event*> order;
        for (const auto& e : events_) order.push_back(&e);
        // Sorting pointers leaves events_ untouched, so Body can be called repeatedly. The sort
        // must be stable to keep the adding order within a tick.
        std::stable_sort(order.begin(), order.end(),
                         [](const Event* a, const Event* b) { return a->tick < b->tick; });
        Bytes out;
        uint64_t now = 0;
        uint8_t running = 0;
        for (const Event* e : order) {
            // Each event stores its distance from the one before: ticks 0, 480 and 960 give 0, 480
            // and 480.
            PutVlq(out, uint32_t(e->tick - now));
            now = e->tick;
            const uint8_t status = e->bytes.empty() ? 0 : e->bytes[0];
            size_t skip = 0;
            // Only channel messages, status 80 to EF, take part in running status. With it on, a
            // second Note On for pitch 60 on the same channel is written as 3C 64 instead of 90 3C
            // 64.
            if (status >= 0x80 && status < 0xF0) {
                if (runningStatus_ && status == running) skip = 1;
                running = status;
            }
            out.insert(out.end(), e->bytes.begin() + skip, e->bytes.end());
        }
        // The zero delta ends the track at the tick of its last event.
        if (endOfTrack_) {
            out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
        }
        return out;
    }

private:
    struct Event {
        uint64_t tick;
        Bytes bytes;
    };
    std::vector<Event> events_;
    bool endOfTrack_ = true;
    bool runningStatus_ = false;
};

class MidiBuilder {
public:
    explicit MidiBuilder(uint16_t division = 480, uint16_t format = 1)
        : division_(division), format_(format) {}

    TrackBuilder& Track() {
        parts_.push_back({true, "MTrk", {}, {}});
        return parts_.back().track;
    }
    // A chunk of another type, placed between the tracks.
    MidiBuilder& Chunk(std::string_view type, Bytes body) {
        parts_.push_back({false, std::string(type), {}, std::move(body)});
        return *this;
    }
    // Overrides the track count written in the header.
    MidiBuilder& HeaderTrackCount(uint16_t n) {
        trackCount_ = n;
        return *this;
    }

    Bytes Build() const {
        Bytes out{'M', 'T', 'h', 'd'};
        PutU32(out, 6);
        PutU16(out, format_);
        uint16_t tracks = 0;
        for (const auto& p : parts_) tracks += p.isTrack ? 1 : 0;
        // Without an override only the Track() parts are counted; extra chunks are not.
        PutU16(out, trackCount_ >= 0 ? uint16_t(trackCount_) : tracks);
        PutU16(out, division_);
        for (const auto& p : parts_) {
            const Bytes body = p.isTrack ? p.track.Body() : p.body;
            out.insert(out.end(), p.type.begin(), p.type.end());
            PutU32(out, uint32_t(body.size()));
            out.insert(out.end(), body.begin(), body.end());
        }
        return out;
    }

private:
    struct Part {
        bool isTrack;
        std::string type;
        TrackBuilder track;
        Bytes body;
    };
    uint16_t division_;
    uint16_t format_;
    // -1 means no override. The int leaves room for it beside every 16-bit count, so a header
    // count of 0 can be forced.
    int trackCount_ = -1;
    std::deque<Part> parts_;  // a deque keeps the references Track() hands out valid
};

}  // namespace testmidi
