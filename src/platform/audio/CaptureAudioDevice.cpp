/*
 * Mixes sound without a sound card, rendering from a MixerCore on the caller's thread. Advance
 * turns elapsed seconds into whole frames for Mix, which renders them in blocks and, while
 * recording, appends them to the capture that SaveWav encodes. Nothing is mixed before Start or
 * after Stop.
 */
#include "platform/audio/CaptureAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/MixerCore.h"
#include "platform/audio/WavCodec.h"
#include "platform/storage/File.h"

namespace platform {

CaptureAudioDevice::CaptureAudioDevice(bool followClock, bool record)
    : followClock_(followClock), record_(record) {}

Status CaptureAudioDevice::Start(MixerCore& core) {
    core_ = &core;
    sampleRate_ = core.sampleRate();
    due_ = 0;
    return Status::Ok();
}

void CaptureAudioDevice::Stop() { core_ = nullptr; }

void CaptureAudioDevice::Advance(double seconds) {
    if (!followClock_ || !core_ || !(seconds > 0)) return;
    due_ += seconds * core_->sampleRate();
    // The fraction stays in due_ for the next call: at 48000 Hz, 1/144 s mixes 333 frames and
    // carries about 0.33.
    const auto whole = static_cast<int64_t>(std::floor(due_));
    due_ -= static_cast<double>(whole);
    Mix(whole);
}

// Predicts what Advance would mix for the same seconds, leaving due_ untouched.
double CaptureAudioDevice::FramesDue(double seconds) const {
    if (!followClock_ || !core_ || !(seconds > 0)) return 0;
    return std::floor(due_ + seconds * core_->sampleRate());
}

void CaptureAudioDevice::Mix(int64_t frames) {
    if (!core_ || frames <= 0) return;
    const int block = std::clamp(blockSize, 1, MixerCore::kMaxBlock);
    block_.resize(static_cast<size_t>(block) * MixerCore::kChannels);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, block));
        core_->Render(block_.data(), n);
        // The last block may be short (600 frames in blocks of 256 end with 88), so only n frames
        // are copied.
        if (record_)
            captured_.insert(captured_.end(), block_.begin(), block_.begin() + n * MixerCore::kChannels);
        framesMixed_ += n;
        frames -= n;
    }
}

Status CaptureAudioDevice::SaveWav(const std::string& path) const {
    // Uses the rate kept by Start, since core_ is null after Stop.
    const std::string bytes =
        WavCodec::Encode(captured_.data(), capturedFrames(), MixerCore::kChannels, sampleRate_);
    if (Status written = File::WriteAtomic(path, bytes); !written)
        return MakeError("cannot write " + path + ": " + written.error());
    return Status::Ok();
}

}  // namespace platform
