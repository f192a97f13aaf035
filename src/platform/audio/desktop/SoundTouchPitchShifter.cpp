#include "platform/audio/desktop/SoundTouchPitchShifter.h"

#include <SoundTouch.h>

#include <algorithm>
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
    const int sequence = st_->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE);
    primeLevel_ = sequence + maxBlock;
    latency_ = st_->getSetting(SETTING_INITIAL_LATENCY) + primeLevel_;
    // Let SoundTouch grow its buffers now, on this thread, rather than on the mixer thread.
    std::vector<float> silence(static_cast<size_t>(maxBlock) * 2, 0.0f);
    for (int i = 0; i < (sampleRate / maxBlock) + 1; ++i) Process(silence.data(), maxBlock);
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
        if (got < frames) ++underruns_;
    }
    std::fill(inout + static_cast<size_t>(got) * 2, inout + static_cast<size_t>(frames) * 2, 0.0f);
}

}  // namespace platform
