/*
 * Updates the weights in place, measuring each change from what the previous call left in the
 * list.
 */
#include "ui/TransitionData.h"

#include <cstddef>

using std::size_t;

void UpdateStateWeights(std::vector<AmountData>& weights, int stateCount, int from, int to, float progress) {
    if (stateCount <= 0) {
        weights.clear();
        return;
    }
    const auto n = static_cast<size_t>(stateCount);
    const bool fromIn = from >= 0 && from < stateCount;
    const bool toIn = to >= 0 && to < stateCount;
    // Who takes part is decided on a rebuild alone; a list of the right size keeps its flags, so a
    // new pair of states needs the list cleared first.
    if (weights.size() != n) {
        weights.assign(n, AmountData{0, true});
        if (fromIn) weights[from] = {1, false};
        if (toIn) weights[to].wasIgnore = false;
    }
    if (!toIn) return;
    if (from == to) {
        // Nothing to blend between: the one state shows fully.
        weights[to].amount = 1;
        return;
    }
    const float change = progress - weights[to].amount;
    weights[to].amount = progress;
    int others = 0;
    for (size_t i = 0; i < n; ++i)
        if (!weights[i].wasIgnore && static_cast<int>(i) != to) ++others;
    if (others == 0) return;
    if (others == 1) {
        // The usual A-to-B change: set outright so the weights still sum to exactly 1 at the end.
        for (size_t i = 0; i < n; ++i)
            if (!weights[i].wasIgnore && static_cast<int>(i) != to) weights[i].amount = 1 - progress;
        return;
    }
    // With two others, a target going from 0.2 to 0.5 has a change of 0.3, and each of them loses
    // 0.15.
    const float share = change / static_cast<float>(others);
    for (size_t i = 0; i < n; ++i)
        if (!weights[i].wasIgnore && static_cast<int>(i) != to) weights[i].amount -= share;
}
