/*
 * Drives a binding from state values to the target. EnsureField makes the accessor on first use or
 * retires the binding; derived classes supply each state's value through GetStateValue, and this
 * class mixes those values and writes the result. SetValue converts what it is given, while the
 * blending methods write directly and rely on GetStateValue returning the property's type.
 */
#include "ui/VSPropertyBase.h"

#include <algorithm>

#include "platform/core/Log.h"

using platform::PropertyValue;

bool VSPropertyBase::EnsureField() {
    // Tested before the accessor, so a binding set to Ignore later stops writing even though its
    // accessor exists.
    if (type == VSPropertyType::Ignore) return false;
    if (field) return true;
    field = VSGetSet::CreateFor(target, property);
    if (!field) {
        // Makes the next call leave at the first test, so neither the search nor the warning is
        // repeated.
        type = VSPropertyType::Ignore;
        platform::Log::Warning("Visual state: no property \"" + property + "\" on " +
                               platform::PropertyTable::Instance().Describe(target) + ", binding ignored");
        return false;
    }
    return true;
}

void VSPropertyBase::SetValue(const PropertyValue& value) {
    if (!EnsureField()) return;
    PropertyValue converted;
    // A value that does not convert is dropped and the target stays as it is.
    if (value.ConvertTo(field->dataType, converted)) field->SetValue(converted);
}

// A binding without states counts as empty.
bool VSPropertyBase::IsEmptyState() const {
    for (int i = 0; i < StateCount(); ++i)
        if (!IsStateEqualDefault(i)) return false;
    return true;
}

PropertyValue VSPropertyBase::GetCurrentValue() {
    return EnsureField() ? field->GetValue() : PropertyValue{};
}

PropertyValue VSPropertyBase::GetStateValuePercent(int state, float percent) {
    return GetStateValue(state).Scaled(percent);
}

// Needs an accessor: callers must have had true from EnsureField.
PropertyValue VSPropertyBase::Blend(const std::vector<AmountData>& weights, int stateCount, int from) {
    const int n = std::min(stateCount, static_cast<int>(weights.size()));
    const platform::PropertyType t = field->dataType;
    PropertyValue result = PropertyValue::Zero(t);
    if (result.IsBlendable()) {
        for (int i = 0; i < n; ++i) {
            if (weights[i].amount == 0) continue;
            // Values 10 and 20 at weights 0.25 and 0.75 add up to 2.5 + 15 = 17.5.
            result.Add(GetStateValuePercent(i, weights[i].amount));
        }
        return result;
    }
    result = GetStateValue(from);
    for (int i = 0; i < n; ++i)
        if (weights[i].amount >= 1) result = GetStateValue(i);
    return result;
}

void VSPropertyBase::SetToState(int from, int to, float amount) {
    if (!EnsureField()) return;
    const PropertyValue a = GetStateValue(from), b = GetStateValue(to);
    PropertyValue result;
    // Values of different types cannot be added, so they switch at amount 1 like those that do not
    // blend.
    if (a.IsBlendable() && a.type() == b.type()) {
        result = a.Scaled(1 - amount);
        result.Add(b.Scaled(amount));
    } else {
        result = amount >= 1 ? b : a;
    }
    field->SetValue(result);
}

void VSPropertyBase::SetValueAmount(int target, float progress, int stateCount, int current,
                                    const std::vector<AmountData>& weights, bool isComplete) {
    (void)isComplete;
    if (!EnsureField()) return;
    const std::vector<AmountData>* w = &weights;
    if (overrideData.type == OverrideType::Override && overrideData.curve.length() > 0) {
        // These weights persist between calls and keep their participants, so ClearWeights has to
        // come before a change between other states.
        UpdateStateWeights(overrideData.nStateAmount, stateCount, current, target,
                           overrideData.curve.Evaluate(progress));
        w = &overrideData.nStateAmount;
    }
    field->SetValue(Blend(*w, stateCount, current));
}
