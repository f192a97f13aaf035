#pragma once
// One instruction from the game to the mixer thread. Plain data, copied through a ring buffer.
#include <cstdint>

namespace platform {

class AudioClip;

enum class AudioCommandKind : uint8_t {
    Reset,    // voice back to its defaults, no clip
    SetClip,  // stops the voice and rewinds it
    Play,     // `at` >= 0: that absolute frame; else `delay` frames after the block that applies it
    Stop,
    Pause,
    UnPause,
    Seek,  // value: position in the clip's frames
    SetVolume,
    SetPitch,
    SetLoop,   // value != 0
    SetGroup,  // index: mixer group
    SetParam,  // index: exposed parameter, value: its value
};

struct AudioCommand {
    AudioCommandKind kind = AudioCommandKind::Reset;
    uint16_t voice = 0;
    int32_t index = 0;
    uint64_t seq = 0;
    const AudioClip* clip = nullptr;
    int64_t at = -1;
    int64_t delay = 0;
    double value = 0;
};

}  // namespace platform
