/*
 * Sums each stereo frame to mono, runs it through a separate set of delay lines per output channel
 * and adds the result onto the dry signal. The lines keep their contents and positions between
 * Process calls, so consecutive blocks join without a seam. Turning the amount down to 0 wipes
 * them.
 */
#include "platform/audio/Reverb.h"

#include <algorithm>

namespace platform {

namespace {

// Delay lengths in frames at 44.1 kHz, the right channel a little longer so the two decorrelate.
constexpr int kCombFrames[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassFrames[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kFeedback = 0.84f;
constexpr float kDamp = 0.2f;
constexpr float kInputGain = 0.015f;

}  // namespace

Reverb::Reverb(int sampleRate) {
    // Keeps the delays equal in time at other rates: at 48 kHz the first left comb gets 1116 *
    // 48000 / 44100, cut to 1214 frames, and its right twin 1239.
    const double scale = sampleRate / 44100.0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < 8; ++i)
            combs_[ch][i].buffer.assign(static_cast<size_t>((kCombFrames[i] + ch * kStereoSpread) * scale),
                                        0.0f);
        for (int i = 0; i < 4; ++i)
            allpasses_[ch][i].buffer.assign(
                static_cast<size_t>((kAllPassFrames[i] + ch * kStereoSpread) * scale), 0.0f);
    }
}

void Reverb::SetAmount(float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == 0 && amount_ != 0) Clear();  // the next use starts without an old tail
    amount_ = amount;
}

void Reverb::Clear() {
    for (auto& side : combs_)
        for (Line& l : side) {
            std::fill(l.buffer.begin(), l.buffer.end(), 0.0f);
            l.store = 0;
        }
    for (auto& side : allpasses_)
        for (Line& l : side) std::fill(l.buffer.begin(), l.buffer.end(), 0.0f);
}

float Reverb::Comb(Line& l, float in) {
    const float out = l.buffer[l.at];
    // A one-pole low-pass inside the feedback loop, so high tones die away sooner than low ones;
    // kFeedback below 1 makes the echoes decay.
    l.store = out * (1 - kDamp) + l.store * kDamp;
    l.buffer[l.at] = in + l.store * kFeedback;
    if (++l.at == l.buffer.size()) l.at = 0;
    return out;
}

float Reverb::AllPass(Line& l, float in) {
    const float delayed = l.buffer[l.at];
    l.buffer[l.at] = in + delayed * 0.5f;
    if (++l.at == l.buffer.size()) l.at = 0;
    return delayed - in;
}

void Reverb::Process(float* stereo, int frames) {
    if (amount_ == 0) return;
    for (int f = 0; f < frames; ++f) {
        // Taken before either channel is written, so the right side's lines don't hear the left
        // side's reverb.
        const float in = (stereo[f * 2] + stereo[f * 2 + 1]) * kInputGain;
        for (int ch = 0; ch < 2; ++ch) {
            float wet = 0;
            for (Line& c : combs_[ch]) wet += Comb(c, in);
            for (Line& a : allpasses_[ch]) wet = AllPass(a, wet);
            stereo[f * 2 + ch] += wet * amount_ * 3.0f;
        }
    }
}

}  // namespace platform
