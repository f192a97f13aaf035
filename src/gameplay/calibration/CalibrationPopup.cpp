/*
 * Drives the calibration as a small state machine: Ready, Sound, Picture, Finished. Show() is the
 * one place that changes the phase, and it brings the texts, the button and the step in line with
 * it. The button starts the run, Update() moves it on whenever the step reports done, and entering
 * Finished stores the result.
 */
#include "gameplay/calibration/CalibrationPopup.h"

#include <cstdio>

#include "content/Localization.h"
#include "gameplay/calibration/CalibrationStep.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "ui/widgets/Button.h"

namespace Tiny {
namespace {
// One decimal is kept, so 12.34 becomes "12.3"; snprintf cuts longer output to fit the buffer.
std::string CalibrationMs(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

void CalibrationPopup::OnActived(const std::any& data) {
    Controller::OnActived(data);
    Show(Phase::Ready);
}

void CalibrationPopup::OnHidden() {
    // Closed half-way: nothing is stored, the next opening starts again.
    if (phase_ != Phase::Finished) Show(Phase::Ready);
}

// Does nothing during Sound and Picture, when Show() also hides the button.
void CalibrationPopup::OnActionClicked() {
    if (phase_ == Phase::Ready) {
        Show(Phase::Sound);
    } else if (phase_ == Phase::Finished) {
        Controller::OnClose();
    }
}

void CalibrationPopup::OnPointerDown(platform::PointerEventData& e) {
    (void)e;
    if (step) step->OnTap();
}

// Polls the step each frame. A step still reporting done in Ready or Finished matches neither
// branch, so its taps are not taken twice.
void CalibrationPopup::Update() {
    if (!step || !step->done()) return;
    if (phase_ == Phase::Sound) {
        // Copied before Show(), which begins the same step again for the flashes.
        soundTaps_ = step->taps;
        Show(Phase::Picture);
    } else if (phase_ == Phase::Picture) {
        pictureTaps_ = step->taps;
        Show(Phase::Finished);
    }
}

void CalibrationPopup::Show(Phase phase) {
    phase_ = phase;
    if (marker) marker->SetAlpha(0.15f);
    const bool running = phase == Phase::Sound || phase == Phase::Picture;
    if (actionBtn) actionBtn->node()->SetActive(!running);
    std::string text;
    switch (phase) {
        case Phase::Ready:
            text = Localization::Get("calibrate.intro", "Tap anywhere on every click, then on every flash");
            if (actionTxt) actionTxt->SetText(Localization::Get("calibrate.start", "Start"));
            break;
        case Phase::Sound:
            text = Localization::Get("calibrate.sound", "Tap on every click");
            break;
        case Phase::Picture:
            text = Localization::Get("calibrate.picture", "Now tap on every flash");
            break;
        case Phase::Finished: {
            CalibrationResult r;
            // Tested first, so too few sound taps end the run without a call to StoreCalibration.
            if (soundTaps_.count() < kMinCalibrationTaps) {
                text = Localization::Get("calibrate.few", "Too few taps on the beat: nothing changed");
            } else if (!StoreCalibration(soundTaps_, pictureTaps_, r)) {
                text = Localization::Get("calibrate.unsaved", "The result could not be saved");
            } else {
                // Reached only after StoreCalibration returned true with r passed to it.
                text =
                    platform::Format(Localization::Get("calibrate.result", "Sound {0} ms   Picture {1} ms"),
                                     CalibrationMs(r.audioMs), CalibrationMs(r.visualMs));
            }
            if (actionTxt) actionTxt->SetText(Localization::Get("calibrate.done", "Done"));
            break;
        }
    }
    if (info) info->SetText(text);
    if (step) {
        // Set ahead of Begin(), so the step starts in the right mode: true for clicks, false for
        // flashes.
        step->withSound = phase == Phase::Sound;
        if (running)
            step->Begin();
        else
            step->Stop();
    }
}

}  // namespace Tiny
