#pragma once
// Writes a one-track Standard MIDI File of evenly spaced notes: small songs for end-to-end runs.
#include <cstdint>
#include <string>
#include <vector>

namespace tinymidi {

inline void Var(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    do {
        buf[n++] = static_cast<uint8_t>(v & 0x7f);
        v >>= 7;
    } while (v);
    while (n--) out.push_back(static_cast<uint8_t>(buf[n] | (n ? 0x80 : 0)));
}

inline void Be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// `count` notes of `length` ticks, each `step` ticks after the last, at `bpm`, 480 ticks a quarter.
inline std::vector<uint8_t> EvenNotes(int count, uint32_t step = 480, uint32_t length = 480, int bpm = 120,
                                      uint8_t firstPitch = 60) {
    std::vector<uint8_t> track;
    Var(track, 0);
    track.insert(track.end(), {0xff, 0x51, 0x03});
    Be(track, 60000000u / static_cast<uint32_t>(bpm), 3);
    Var(track, 0);
    track.insert(track.end(), {0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});  // 4/4
    uint32_t gap = 0;
    for (int i = 0; i < count; ++i) {
        const auto pitch = static_cast<uint8_t>(firstPitch + i % 12);
        Var(track, gap);
        track.insert(track.end(), {0x90, pitch, 100});
        Var(track, length);
        track.insert(track.end(), {0x80, pitch, 0});
        gap = step - length;
    }
    Var(track, 0);
    track.insert(track.end(), {0xff, 0x2f, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    Be(file, 480, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Be(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace tinymidi
