#pragma once
// Where mixed sound goes: a sound card (pulled from its own thread) or memory. A device calls
// MixerCore::Render between Start and Stop, from one thread at a time.
#include <string>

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
};

}  // namespace platform
