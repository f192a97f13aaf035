#pragma once
// Where mixed sound goes: a sound card (pulled from its own thread) or memory. A device calls
// MixerCore::Render between Start and Stop, from one thread at a time.
#include <cstdint>
#include <string>

#include "platform/audio/SongClock.h"
#include "platform/core/Expected.h"

namespace platform {

class MixerCore;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual Status Start(MixerCore& core) = 0;
    // Once it returns, the device no longer touches the mixer.
    virtual void Stop() = 0;
    // Called once per engine frame with the frame's unscaled time; devices that mix in step with the
    // engine's clock do their mixing here.
    virtual void Advance(double seconds) { (void)seconds; }
    virtual std::string name() const = 0;

    // Clock facts for the song clock. A device that mixes in step with the engine says how many
    // frames Advance(seconds) will mix; a sound card says how often it calls back and how long its
    // buffers (and the sound server behind it) hold a frame before it is heard.
    virtual bool mixesInStep() const { return false; }
    virtual double FramesDue(double seconds) const {
        (void)seconds;
        return 0;
    }
    virtual double callbackPeriod() const { return 256.0 / 48000.0; }
    virtual double outputLatency() const { return 0; }
    // A device that mixes ahead of playback by a varying amount (a queue refilled in bursts) says
    // how many of the frames it has rendered since Start have been played; the song clock then follows that
    // instead of the render calls, and outputLatency() is only what lies beyond the played position. -1:
    // unknown.
    virtual int64_t framesPlayed() const { return -1; }
    // A device whose sound server says when its played position was true (a timing report) gives the
    // latest report: frames of its own played since Start, and the steady-clock time they had been
    // played by. The song clock follows such reports as exact; frames < 0: none yet (nothing heard).
    virtual bool reportsPlayedAt() const { return false; }
    virtual SongClock::Report PlayedAt() const { return {-1, 0}; }
    // Times the card ran out of sound since Start, as far as the device can tell (any thread).
    virtual int underruns() const { return 0; }
    // Whether the thread that mixes runs at a real-time priority (known once it has mixed).
    virtual bool realtimeThread() const { return false; }
};

}  // namespace platform
