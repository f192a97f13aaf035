/*
 * Runs one calibration step on the song clock and stores the outcome of two. Begin() sets the time
 * of the first beat, and from it Update() queues clicks, flashes the marker and ends the step,
 * while OnTap() turns taps into signed errors in milliseconds. A simulated player can send its
 * taps through the window instead. StoreCalibration() then reduces the collected taps to offsets
 * in the preferences.
 */
#include "gameplay/calibration/CalibrationStep.h"

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/storage/PlayerPrefs.h"

platform::AudioClipPtr MakeClickClip() {
    constexpr int kRate = 48000, kFrames = kRate / 40;
    std::vector<float> v(kFrames);
    // The fade has a time constant of 180 frames, so by the last of the 1200 frames the level is
    // near 0.001 and the clip ends without a jump.
    for (int i = 0; i < kFrames; ++i)
        v[static_cast<size_t>(i)] =
            0.8f * std::exp(-i / 180.0f) * static_cast<float>(std::sin(2 * M_PI * 1500.0 * i / kRate));
    return platform::AudioClip::Create("click", 1, kRate, std::move(v));
}

void CalibrationStep::Begin() {
    // The half second gives the first click time to be queued before it is due.
    first_ = platform::AudioSystem::Current().songTime() + 0.5;
    scheduled_ = 0;
    simulated_ = 0;
    finished_ = false;
    running_ = true;
    taps.Clear();
}

void CalibrationStep::Update() {
    if (!running_) return;
    auto& audio = platform::AudioSystem::Current();
    const double now = audio.songTime();
    const int total = kLeadIn + beats;
    // Each click is put on the mixer's clock a beat ahead, so it sounds at its exact frame.
    while (withSound && scheduled_ < total && Beat(scheduled_) < now + period) {
        // Beat n + 1 is queued just as beat n starts to sound, so a single voice would be stopped
        // in mid-click; two take turns.
        if (platform::AudioSource* v = voices[scheduled_ % 2]) {
            v->Stop();
            v->SetTime(0);
            v->PlayAtFrame(audio.MixerFrameAt(Beat(scheduled_)));
        }
        ++scheduled_;
    }
    // fmod keeps the sign of a negative, so ten periods are added: 0.05 s before the first beat
    // the phase is 0.55, not -0.05, which would light the marker.
    const double phase = std::fmod(now - first_ + 10 * period, period);
    if (onFlash) onFlash(now >= first_ - 0.05 && phase < 0.1 ? 1.0f : 0.15f);
    if (window && !std::isnan(simulateMs)) Simulate(now);
    if (now > Beat(total - 1) + period) {
        running_ = false;
        finished_ = true;
    }
}

void CalibrationStep::OnTap() {
    if (!running_) return;
    // The event's own stamp is used, so the frame rate does not blur the measurement.
    const double t = platform::AudioSystem::Current().SongTimeAt(platform::InputSystem::eventStamp);
    // With the default period, a tap 2.47 s after the first beat rounds to beat 4 at 2.4 s and
    // adds +70 ms; an early tap adds a negative value.
    const double k = std::round((t - first_) / period);
    if (k < kLeadIn || k >= kLeadIn + beats) return;
    taps.Add((t - Beat(static_cast<int>(k))) * 1000.0);
}

// A steady player, late by simulateMs: the tap for each beat goes in on the frame before the moment,
// stamped with its own time.
void CalibrationStep::Simulate(double now) {
    const double frame = 1.0 / 60.0;
    while (simulated_ < kLeadIn + beats) {
        const double target = Beat(simulated_) + simulateMs / 1000.0;
        if (target > now + frame) break;
        // A moment already past is counted but gets no tap.
        if (target > now) {
            window->eventStamp = platform::Time::realtimeSinceStartup + (target - now);
            window->Tap(window->width() * 0.5f, window->height() * 0.5f);
            window->eventStamp = 0;
        }
        ++simulated_;
    }
}

bool StoreCalibration(const TapTiming& audio, const TapTiming& visual, CalibrationResult& out) {
    out.audioMs = audio.RobustMedian();
    out.audioTaps = audio.count();
    out.visualTaps = visual.count();
    // With too few visual taps the result reports 0 and the stored visual offset stays as it was.
    out.visualMs = visual.count() >= kMinCalibrationTaps ? visual.RobustMedian() : 0.0;
    out.spread = audio.Describe();
    platform::PlayerPrefs::SetFloat(TapTiming::kAudioOffsetKey, static_cast<float>(out.audioMs));
    if (visual.count() >= kMinCalibrationTaps)
        platform::PlayerPrefs::SetFloat(TapTiming::kVisualOffsetKey, static_cast<float>(out.visualMs));
    return platform::PlayerPrefs::Save();
}
