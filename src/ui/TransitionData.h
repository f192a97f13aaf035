#pragma once
// How an element moves between its visual states: a curve from transition time (0..1) to progress,
// a length in seconds, and the weight each state has while the transition runs.
#include <vector>

#include "platform/core/AnimationCurve.h"

struct AmountData {
    float amount = 0;
    bool wasIgnore = false;  // the state takes no part in the current transition
};

struct TransitionData {
    platform::AnimationCurve curve;
    float time_ = 0;
    std::vector<AmountData> nStateAmount;

    bool haveTween() const { return time_ > 0 && curve.length() > 0; }
};

// Brings `weights` to `progress` for a change from `from` to `to`. A list of the wrong size is
// rebuilt first: weight 1 for `from`, 0 for the others, and only `from` and `to` take part. The
// target's weight becomes `progress`; its change is taken in equal shares from the other
// participating states (for A to B: 1 - p and p). Never allocates once the list has its size.
void UpdateStateWeights(std::vector<AmountData>& weights, int stateCount, int from, int to, float progress);
