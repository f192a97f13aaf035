#include "platform/audio/desktop/SoundTouchPitchShifter.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Shorter windows than SoundTouch's defaults: less delay, still clean on music at these ratios.
constexpr int kSequenceMs = 40;
constexpr int kSeekWindowMs = 15;
constexpr int kOverlapMs = 8;

}  // namespace

SoundTouchPitchShifter::SoundTouchPitchShifter(int sampleRate, int maxBlock)
    : st_(std::make_unique<soundtouch::SoundTouch>()), maxBlock_(maxBlock) {
    st_->setSampleRate(static_cast<unsigned>(sampleRate));
    st_->setChannels(2);
    st_->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
    st_->setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
    st_->setSetting(SETTING_OVERLAP_MS, kOverlapMs);
    st_->setSetting(SETTING_USE_QUICKSEEK, 1);
    st_->setPitch(1.0);
    // Output comes in sequences; keeping one sequence plus a block in hand means a block is always
    // ready.
    primeLevel_ = st_->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE) + maxBlock;
    latency_ = Calibrate(sampleRate);
}

// Fills the stage (letting SoundTouch grow its buffers here, not on the mixer thread), then times a
// tone burst through it: the delay depends on how full the stage settled, so it is measured rather
// than derived.
int SoundTouchPitchShifter::Calibrate(int sampleRate) {
    constexpr int kBlock = 256;
    std::vector<float> buf(static_cast<size_t>(kBlock) * 2);
    const long burstStart = sampleRate;
    const long burstEnd = burstStart + sampleRate / 10;
    const long end = burstEnd + sampleRate / 2;
    long onset = -1;
    for (long n0 = 0; n0 < end; n0 += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const long n = n0 + i;
            const float v =
                n >= burstStart && n < burstEnd
                    ? 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * (n - burstStart) / sampleRate))
                    : 0.0f;
            buf[2 * i] = buf[2 * i + 1] = v;
        }
        Process(buf.data(), kBlock);
        for (int i = 0; i < kBlock && onset < 0; ++i)
            if (std::fabs(buf[2 * i]) > 0.05f) onset = n0 + i;
    }
    return onset >= burstStart ? static_cast<int>(onset - burstStart) : 0;
}

SoundTouchPitchShifter::~SoundTouchPitchShifter() = default;

void SoundTouchPitchShifter::SetPitch(float ratio) { st_->setPitch(ratio); }

void SoundTouchPitchShifter::Process(float* inout, int frames) {
    frames = std::min(frames, maxBlock_);
    st_->putSamples(inout, static_cast<unsigned>(frames));
    if (!primed_ && static_cast<int>(st_->numSamples()) >= primeLevel_) primed_ = true;
    int got = 0;
    if (primed_) {
        got = static_cast<int>(st_->receiveSamples(inout, static_cast<unsigned>(frames)));
    }
    std::fill(inout + static_cast<size_t>(got) * 2, inout + static_cast<size_t>(frames) * 2, 0.0f);
}

}  // namespace platform
