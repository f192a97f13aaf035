#pragma once
// The mixing engine. Render runs on the audio thread (or wherever the device pulls from); the game's
// side only pushes commands and reads status snapshots, so nothing on the audio thread allocates,
// locks or waits for the game.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioCommand.h"
#include "platform/audio/MixerLayout.h"
#include "platform/audio/PitchShifter.h"
#include "platform/audio/SpscRing.h"
#include "platform/audio/TripleBuffer.h"

namespace platform {

enum class VoiceState : uint8_t { Stopped, Scheduled, Playing, Paused };

struct VoiceStatus {
    uint64_t seq = 0;     // last command applied to the voice
    double position = 0;  // in the clip's frames
    VoiceState state = VoiceState::Stopped;
};

struct MixerStatus {
    static constexpr int kMaxVoices = 128;
    int64_t framesMixed = 0;
    uint64_t appliedSeq = 0;  // every command up to this one has been applied
    VoiceStatus voices[kMaxVoices];
};

class MixerCore {
public:
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = MixerStatus::kMaxVoices;
    static constexpr int kMaxBlock = 1024;           // longer Render calls are cut into blocks of this size
    static constexpr float kLimiterCeiling = 0.98f;  // the master's output never goes above this

    MixerCore(int sampleRate, const MixerLayout& layout);
    ~MixerCore();
    MixerCore(const MixerCore&) = delete;
    MixerCore& operator=(const MixerCore&) = delete;

    int sampleRate() const { return sampleRate_; }
    const MixerLayout& layout() const { return layout_; }
    // Delay added by the pitch stage of a group (0 without one).
    int groupLatencyFrames(int group) const;

    // Game side (one thread).
    bool Push(const AudioCommand& c) { return commands_.Push(c); }
    void Publish() { commands_.Publish(); }
    // True when a snapshot newer than the last one was read into `status()`.
    bool TakeStatus() { return status_.Take(); }
    const MixerStatus& status() const { return status_.Front(); }

    // Audio side: fills `frames` interleaved stereo floats.
    void Render(float* out, int frames);

private:
    struct Voice;
    struct Group;

    void ApplyCommands();
    void Apply(const AudioCommand& c);
    void RenderBlock(float* out, int frames);
    void RenderVoice(Voice& v, int frames);
    void Limit(const float* in, float gain, float* out, int frames);
    void PublishStatus();

    const int sampleRate_;
    const MixerLayout layout_;
    SpscRing<AudioCommand> commands_;
    TripleBuffer<MixerStatus> status_;
    std::vector<Voice> voices_;
    std::vector<Group> groups_;
    int64_t framesMixed_ = 0;
    uint64_t appliedSeq_ = 0;
    float limiterGain_ = 1.0f;
    const float limiterRelease_;  // share of the way back to full gain per frame
};

}  // namespace platform
