/*
 * Connects the game thread to the mixer core: it owns the output device, hands out voices, queues
 * commands and derives the song time. Commands gather in pending_ during a frame, and
 * PostLateUpdate moves them into the core's ring before the device advances. Status read back from
 * the core tells which commands have been applied, which lets sources trust their reports and lets
 * replaced clips go. Song time is worked out once per frame from whatever the device can say about
 * its progress, and then kept for that frame.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <limits>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/CaptureAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

namespace {

MixerLayout UsableLayout(const MixerLayout& layout) {
    const std::string problem = layout.Validate();
    if (problem.empty()) return layout;
    Log::Error("audio mixer layout: " + problem + "; using the default layout");
    return MixerLayout::Default();
}

}  // namespace

AudioSystem::AudioSystem() : AudioSystem(MixerLayout::Default()) {}

AudioSystem::AudioSystem(const MixerLayout& layout)
    : core_(std::make_unique<MixerCore>(kSampleRate, UsableLayout(layout))),
      device_(std::make_unique<CaptureAudioDevice>()) {
    // Built from the core's own layout, which may be the default one, so group and parameter
    // indexes agree on both sides.
    mixer_ = std::make_unique<AudioMixer>(*this, core_->layout());
    // Filled from the top down, so pop_back hands out voice 0 first.
    for (int v = MixerCore::kMaxVoices - 1; v >= 0; --v) freeVoices_.push_back(v);
    // Set before Start, because the device may render from its own thread as soon as it runs.
    SetSteadySource(&SteadySeconds);
    (void)device_->Start(*core_);
}

void AudioSystem::SetSteadySource(double (*source)()) {
    steady_ = source ? source : &SteadySeconds;
    // Both sides need the same clock, since the age of a report is the difference between the two
    // readings.
    core_->SetStampSource(steady_);
}

double AudioSystem::songTime() {
    if (songFrame_ == Time::frameCount) return songTime_;
    ReadStatus();
    const double rate = sampleRate();
    frameSteady_ = steady_();
    double mixed;
    const int64_t playedOwn = device_->mixesInStep() ? -1 : device_->framesPlayed();
    // A device counts from its own Start; the base adds the frames mixed before it took over.
    const int64_t played = playedOwn < 0 ? -1 : playedBase_ + playedOwn;
    playedSongTime_ = std::numeric_limits<double>::quiet_NaN();
    if (device_->mixesInStep()) {
        // What this frame's Advance will have mixed: the frame as the listener gets it.
        mixed =
            (static_cast<double>(status_.framesMixed) + device_->FramesDue(Time::unscaledDeltaTime)) / rate;
    } else if (device_->reportsPlayedAt()) {
        const SongClock::Report report = device_->PlayedAt();
        if (report.frames < 0) {
            mixed = static_cast<double>(playedBase_) / rate;  // nothing heard yet: the clock waits
            playedSongTime_ = mixed - device_->outputLatency() + userOffset_;
        } else {
            const SongClock::Report at{playedBase_ + report.frames, report.stamp};
            const double period = device_->callbackPeriod();
            mixed = clock_.Read(at, frameSteady_, period, /*exact=*/true);
            // The report carried to this moment, unsmoothed (held once reports stop coming).
            const double since = std::clamp(frameSteady_ - at.stamp, 0.0, SongClock::HoldAfter(period));
            // A report of 96000 frames that is 0.01 seconds old gives 2.01 seconds at a rate of
            // 48000 and a ratio of 1, before latency and offset.
            playedSongTime_ = static_cast<double>(at.frames) / rate + since * clock_.rateRatio() -
                              device_->outputLatency() + userOffset_;
        }
    } else if (played >= 0) {
        // Stamped when it first shows, so a position that holds (a suspended context, a dry queue)
        // ages and the clock holds with it.
        if (played != played_.frames) played_ = {played, frameSteady_};
        mixed = clock_.Read(played_, frameSteady_, device_->callbackPeriod());
        playedSongTime_ = static_cast<double>(played) / rate - device_->outputLatency() + userOffset_;
    } else {
        // With no played position to go by, the clock follows the render calls and their stamps.
        mixed = clock_.Read({status_.callbackFrames, status_.callbackStamp}, frameSteady_,
                            device_->callbackPeriod());
    }
    // Mixed sound is heard later by the output latency, so the listener is that far behind the
    // mixer.
    const double t = mixed - device_->outputLatency() + userOffset_;
    // Unsmoothed, for measuring the clock: what the card's latest reports say.
    rawSongTime_ = device_->mixesInStep() ? t : clock_.lastRaw() - device_->outputLatency() + userOffset_;
    lastSongTime_ = songFrame_ < 0 ? t : songTime_;
    // Keeps the time from stepping back: a reading of 2.000 after 2.003 stays at 2.003.
    songTime_ = std::max(t, songFrame_ < 0 ? t : songTime_);
    songFrame_ = Time::frameCount;
    return songTime_;
}

double AudioSystem::SongTimeAt(double stamp) {
    // Called first because it also brings frameSteady_ and lastSongTime_ up to this frame.
    const double now = songTime();
    if (!(stamp > 0)) return now;
    // With this frame at 10.016 and the last at 10.000, a stamp 5 ms old gives 10.011, and one 30
    // ms old is held to 10.000.
    return std::clamp(now - (frameSteady_ - stamp), lastSongTime_, now);
}

int64_t AudioSystem::MixerFrameAt(double t) const {
    // Undoes the latency and offset of songTime: second 1 with 0.05 latency and no offset is frame
    // 50400 at a rate of 48000.
    return std::llround((t - userOffset_ + device_->outputLatency()) * sampleRate());
}

double AudioSystem::statusSongTime() const {
    return static_cast<double>(status_.framesMixed) / sampleRate() - device_->outputLatency() + userOffset_;
}

AudioSystem::~AudioSystem() { device_->Stop(); }

AudioSystem& AudioSystem::Current() { return Engine::Current()->GetSystem<AudioSystem>(); }

Status AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) return MakeError("no audio device");
    Flush();
    // The old device has to be stopped before the new one starts, as only one thread at a time may
    // render; the frame count read next is then final.
    device_->Stop();
    ReadStatus();
    const int64_t firstFrame = status_.framesMixed;  // where the new device's frames begin
    Status started = device->Start(*core_);
    if (!started) {
        Status again = device_->Start(*core_);
        (void)again;
        return started;
    }
    device_ = std::move(device);
    // Reports of the old device must not be smoothed together with those of the new one.
    clock_.Reset();
    played_ = {-1, 0};
    playedBase_ = firstFrame;
    return Status::Ok();
}

CaptureAudioDevice* AudioSystem::capture() { return dynamic_cast<CaptureAudioDevice*>(device_.get()); }

void AudioSystem::Flush() {
    // Commands the ring had no room for wait here, in order, for the next flush.
    while (pendingSent_ < pending_.size() && core_->Push(pending_[pendingSent_])) ++pendingSent_;
    core_->Publish();
    // The queue is emptied only when all of it went through. If the ring takes 6 of 10 commands,
    // pendingSent_ stays at 6 and the next flush begins with the seventh.
    if (pendingSent_ == pending_.size()) {
        pending_.clear();
        pendingSent_ = 0;
    }
    ReadStatus();
}

void AudioSystem::ReadStatus() {
    // Clips are retired with rising numbers, so looking at the front is enough. Dropping them here
    // also lets go of them on the game's side, not in the mixer thread.
    if (core_->TakeStatus()) status_ = core_->status();
    while (!retired_.empty() && retired_.front().first <= status_.appliedSeq) retired_.pop_front();
}

void AudioSystem::EarlyUpdate() {
    ReadStatus();
    songTime();  // once every frame, so the last frame's time is always known
}

void AudioSystem::PostLateUpdate() {
    // Flushed before Advance, so a device that mixes in step already hears this frame's commands;
    // the second status read picks up what it mixed.
    Flush();
    device_->Advance(Time::unscaledDeltaTime);
    ReadStatus();
}

int AudioSystem::AcquireVoice() {
    if (freeVoices_.empty()) {
        Log::Error("audio: more than " + std::to_string(MixerCore::kMaxVoices) +
                   " audio sources at once; this one stays silent");
        return -1;
    }
    const int v = freeVoices_.back();
    freeVoices_.pop_back();
    AudioCommand c;
    // Clears what the voice's previous owner left behind.
    c.kind = AudioCommandKind::Reset;
    c.voice = static_cast<uint16_t>(v);
    Send(c);
    return v;
}

void AudioSystem::ReleaseVoice(int voice, AudioClipPtr clip) {
    if (voice < 0) return;
    AudioCommand c;
    c.kind = AudioCommandKind::Reset;
    c.voice = static_cast<uint16_t>(voice);
    // The clip is held until the Reset has been applied, since the mixer may still be reading its
    // samples.
    Retire(std::move(clip), Send(c));
    // Safe to hand out at once: whoever takes it next sends its own Reset after this one.
    freeVoices_.push_back(voice);
}

uint64_t AudioSystem::Send(AudioCommand command) {
    // Numbers rise in sending order; Report and the release of retired clips both compare against
    // them.
    command.seq = nextSeq_++;
    pending_.push_back(command);
    return command.seq;
}

void AudioSystem::Retire(AudioClipPtr clip, uint64_t seq) {
    if (clip) retired_.emplace_back(seq, std::move(clip));
}

const VoiceStatus* AudioSystem::Report(int voice, uint64_t seq) const {
    if (voice < 0 || voice >= MixerCore::kMaxVoices) return nullptr;
    const VoiceStatus& v = status_.voices[voice];
    // Asked for command 41 while the voice has reached 40, this gives null and the caller keeps
    // its own belief.
    return v.seq >= seq ? &v : nullptr;
}

}  // namespace platform

namespace platform {

// Counts from the last status read, so a source started this frame is not included until the mixer
// has reported it.
int AudioSystem::activeVoices() const {
    int n = 0;
    for (const VoiceStatus& v : status_.voices)
        if (v.state == VoiceState::Playing || v.state == VoiceState::Scheduled) ++n;
    return n;
}

}  // namespace platform
