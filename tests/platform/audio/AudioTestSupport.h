#pragma once
// Clips with known content, measurements of mixed sound, and a fixture that mixes by hand so the
// count of frames mixed is the only clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace audiotest {

using platform::AudioClip;
using platform::AudioClipPtr;
using platform::AudioSource;

inline AudioClipPtr Constant(float level, double seconds, int rate = 48000, int channels = 1) {
    const auto frames = static_cast<size_t>(seconds * rate);
    return AudioClip::Create("dc", channels, rate, std::vector<float>(frames * channels, level));
}

// Sample i holds (i + 1) / 2^20, so a sample's value tells which frame it came from.
inline AudioClipPtr Ramp(int64_t frames, int rate = 48000) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) v[i] = static_cast<float>(i + 1) / 1048576.0f;
    return AudioClip::Create("ramp", 1, rate, std::move(v));
}

inline AudioClipPtr Sine(double hz, double seconds, int rate = 48000, int channels = 2, float amp = 0.5f) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> v(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[i * channels + c] = amp * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    return AudioClip::Create("sine", channels, rate, std::move(v));
}

// One channel of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& stereo, int ch = 0) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + ch];
    return out;
}

inline int64_t FirstAbove(const std::vector<float>& mono, float threshold, int64_t from = 0) {
    for (int64_t i = from; i < static_cast<int64_t>(mono.size()); ++i)
        if (std::fabs(mono[i]) > threshold) return i;
    return -1;
}

// Frequency from the rising zero crossings in [from, to), each placed between samples by
// interpolation.
inline double ZeroCrossingHz(const std::vector<float>& x, int64_t from, int64_t to, int rate = 48000) {
    double first = -1, last = -1;
    int count = 0;
    for (int64_t i = std::max<int64_t>(from, 1); i < to && i < static_cast<int64_t>(x.size()); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    return count < 2 ? 0 : (count - 1) * rate / (last - first);
}

inline float Peak(const std::vector<float>& x, int64_t from = 0, int64_t to = -1) {
    if (to < 0) to = static_cast<int64_t>(x.size());
    float p = 0;
    for (int64_t i = from; i < to; ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

struct AudioFixture : testing::Test {
    platform::Engine engine;
    platform::AudioSystem& audio = engine.GetSystem<platform::AudioSystem>();
    platform::CaptureAudioDevice& capture = *audio.capture();

    AudioFixture() {
        capture.SetFollowClock(false);
        capture.SetRecording(true);
    }

    // What the mixer thread would do between two game frames.
    void Mix(int64_t frames) {
        audio.Flush();
        capture.Mix(frames);
        audio.Flush();
    }

    platform::AudioSource* Source(AudioClipPtr clip, const char* group = "Sfx") {
        auto* s = platform::Node::Create("source")->AddComponent<platform::AudioSource>();
        s->SetClip(std::move(clip));
        s->SetOutputAudioMixerGroup(audio.mixer().FindGroup(group));
        return s;
    }

    std::vector<float> Left() const { return Channel(capture.captured(), 0); }
};

}  // namespace audiotest
