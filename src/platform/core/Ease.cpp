/*
 * Turns a progress t into an eased value for each Ease, and converts between eases and their
 * names. Both EaseValue overloads end in the one that pins the ends, and only values strictly
 * between 0 and 1 reach Curve. The curve formulas rely on that: the square roots stay real, and
 * those that miss 0 or 1 slightly never show it at the ends.
 */
#include "platform/core/Ease.h"

#include <array>
#include <cmath>

namespace platform {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Indexed by the numeric value of Ease in both directions, so the order here must match the enum;
// a swapped pair would make EaseName and ParseEase pick the wrong curve.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce"};

// Four parabolas of equal steepness that meet at 1, each later one with a shallower dip. For t =
// 0.5 the second applies: t becomes about -0.04545, and 7.5625 * t * t + 0.75 gives 0.765625.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic ringing: amplitude below 1 would not reach the end, so it is raised to 1.
struct ElasticShape {
    float amplitude, period, shift;
};
// The shift makes amplitude * sin(shift * 2pi / period) equal 1, which cancels the offset of 1 so
// OutElastic starts at 0. Amplitude 2 with period 0.3 gives 0.3 / 12 = 0.025. Below 1, asin(1 /
// amplitude) would have no real result.
ElasticShape Elastic(float amplitude, float period, float defaultPeriod) {
    if (period <= 0) period = defaultPeriod;
    if (amplitude < 1) return {1, period, period / 4};
    return {amplitude, period, period / kTwoPi * std::asin(1 / amplitude)};
}

// Only the Back curves read s, and only the Elastic ones read amplitude and period.
float Curve(Ease ease, float t, float s, float amplitude, float period) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            // The InOut polynomials double t and treat each half apart. Here t = 0.75 becomes 1.5,
            // then 0.5, and the result is -0.5 * (0.5 * -1.5 - 1) = 0.875.
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1;
            return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t;
            t -= 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1;
            return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t * t * t + 2);
        case Ease::InExpo:
            // Near t = 0 this is about 2^-10, roughly 0.001, so it relies on the caller to give an
            // exact 0.
            return std::exp2(10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            t *= 2;
            if (t < 1) return 0.5f * std::exp2(10 * (t - 1));
            return 0.5f * (2 - std::exp2(-10 * (t - 1)));
        case Ease::InCirc:
            return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc:
            t -= 1;
            return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        case Ease::InElastic: {
            const auto e = Elastic(amplitude, period, 0.3f);
            // Time now runs from -1 to 0, so the factor exp2(10 * t) grows the ringing towards the
            // end.
            t -= 1;
            return -(e.amplitude * std::exp2(10 * t) * std::sin((t - e.shift) * kTwoPi / e.period));
        }
        case Ease::OutElastic: {
            const auto e = Elastic(amplitude, period, 0.3f);
            return e.amplitude * std::exp2(-10 * t) * std::sin((t - e.shift) * kTwoPi / e.period) + 1;
        }
        case Ease::InOutElastic: {
            const auto e = Elastic(amplitude, period, 0.3f * 1.5f);
            // Maps t to -1..1: the ringing grows up to the middle and dies away after it, and both
            // halves give 0.5 where they meet.
            t = t * 2 - 1;
            if (t < 0)
                return -0.5f *
                       (e.amplitude * std::exp2(10 * t) * std::sin((t - e.shift) * kTwoPi / e.period));
            return e.amplitude * std::exp2(-10 * t) * std::sin((t - e.shift) * kTwoPi / e.period) * 0.5f + 1;
        }
        case Ease::InBack:
            // For positive s the result is negative while t < s / (s + 1). With s = 1 and t = 0.25
            // it is 0.0625 * (0.5 - 1) = -0.03125.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack:
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        case Ease::InOutBack:
            s *= 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
            t -= 2;
            return 0.5f * (t * t * ((s + 1) * t + s) + 2);
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // The first half is the mirrored bounce at half height: t = 0.25 gives (1 -
            // OutBounce(0.5)) * 0.5 = 0.1171875.
            if (t < 0.5f) return (1 - OutBounce(1 - t * 2)) * 0.5f;
            return OutBounce(t * 2 - 1) * 0.5f + 0.5f;
    }
    // A value that matches no case behaves as Linear.
    return t;
}
}  // namespace

// One number serves as overshoot or amplitude, since no curve uses both, so it is passed twice.
// The negated test below also sends a NaN t to 0.
float EaseValue(Ease ease, float t, float overshootOrAmplitude, float period) {
    // The ends are pinned so a finished tween lands exactly on its end value, whatever the curve.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return Curve(ease, t, overshootOrAmplitude, overshootOrAmplitude, period);
}

float EaseValue(Ease ease, float t) {
    const bool elastic = ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
    // Period 0 makes Elastic choose its default: 0.3, or 0.45 for InOutElastic.
    return EaseValue(ease, t, elastic ? 1.0f : kDefaultOvershoot, 0);
}

std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

// The match is exact, including case; on failure out keeps its old value.
bool ParseEase(std::string_view name, Ease& out) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

}  // namespace platform
