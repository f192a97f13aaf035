#pragma once
// Penner easing curves. Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1; Back and Elastic
// overshoot in between (Back dips below 0 or rises above 1, Elastic rings around the end).
#include <cstdint>
#include <string_view>

namespace platform {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Back curves overshoot by this much unless told otherwise.
inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased fraction for t in [0, 1] (t is clamped). Back uses kDefaultOvershoot; Elastic uses
// amplitude 1 and a period of 0.3 (0.45 for InOutElastic).
float EaseValue(Ease ease, float t);
// With explicit parameters: `overshootOrAmplitude` is the overshoot of Back curves and the amplitude
// of Elastic curves (below 1 counts as 1); `period` is the Elastic period (0 = the default above).
// Other curves ignore both.
float EaseValue(Ease ease, float t, float overshootOrAmplitude, float period);

std::string_view EaseName(Ease ease);
// Parses a name as EaseName writes it ("OutQuad"); false when unknown.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace platform
