#pragma once
// The judgement of the last tap ("Perfect" or not) and the perfect streak ("X1", "X2", ...). Both
// punch when they change and fade out shortly after.
#include <cstdint>

#include "gameplay/hud/ReusableTween.h"
#include "platform/core/Component.h"

namespace platform {
class CanvasGroup;
class Text;
}  // namespace platform
class VisualState;

class PerfectGroup : public platform::Component {
public:
    platform::CanvasGroup* status = nullptr;  // holds the judgement label
    platform::Text* combo = nullptr;          // the streak label
    VisualState* visualState = nullptr;       // state 0: not perfect, 1: perfect

    void Start() override;

    // xCombo: perfect taps in a row before this one. Not isShow: only clears the streak.
    void UpdateStatus(bool isPerfect, int32_t xCombo, bool isShow);

private:
    ReusableTween statusTween_;
    ReusableTween comboTween_;
};
