#pragma once
// The latency calibration as a popup of the game: the player taps the pad on every click, then on
// every flash of the marker; the two medians are stored as the audio and visual offsets.
#include <any>

#include "gameplay/sound/TapTiming.h"
#include "platform/input/PointerEvents.h"
#include "ui/Controller.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform
class CalibrationStep;

namespace Tiny {

class CalibrationPopup : public Controller, public platform::IPointerDownHandler {
public:
    enum class Phase { Ready, Sound, Picture, Finished };

    CalibrationStep* step = nullptr;
    platform::Image* marker = nullptr;
    platform::Text* info = nullptr;
    platform::Button* actionBtn = nullptr;
    platform::Text* actionTxt = nullptr;

    Phase phase() const { return phase_; }

    void OnActived(const std::any& data) override;
    void OnHidden() override;
    // The button: starts the steps, or closes once they are done.
    void OnActionClicked();
    // A tap on the pad (this popup's node) while a step runs.
    void OnPointerDown(platform::PointerEventData& e) override;
    void Update() override;

private:
    void Show(Phase phase);
    Phase phase_ = Phase::Ready;
    TapTiming soundTaps_, pictureTaps_;
};

}  // namespace Tiny
