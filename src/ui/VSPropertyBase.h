#pragma once
// One binding of a visual state element: a named property of a target object and the value it takes
// in each state. Plain bindings (VSValue) keep their values as text, structured ones (VSStruct) as
// typed vectors and colours; both follow the protocol below.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/PropertyValue.h"
#include "ui/TransitionData.h"
#include "ui/VSGetSet.h"

// Ignore: skipped (also what an unresolvable binding becomes). Lock only guards values while
// authoring; at run time it works like Normal.
enum class VSPropertyType : int { Normal = 0, Ignore = 1, Lock = 2 };

enum class OverrideType : int { None = 0, Override = 1, OverrideWithDelayTime = 2 };

// A binding's own timing: with Override, the element's progress goes through `curve` and the binding
// keeps its own state weights.
struct AnimOverrideData {
    OverrideType type = OverrideType::None;
    platform::AnimationCurve curve;
    float DelayTime = 0;
    std::vector<AmountData> nStateAmount;
};

class VSPropertyBase {
public:
    VSPropertyBase() = default;
    virtual ~VSPropertyBase() = default;
    VSPropertyBase(VSPropertyBase&&) = default;
    VSPropertyBase& operator=(VSPropertyBase&&) = default;

    std::string property;
    AnimOverrideData overrideData;
    float amount = 0;
    platform::PropertyTarget target;
    VSPropertyType type = VSPropertyType::Normal;
    std::unique_ptr<VSGetSet> field;  // made on first use

    // Writes a value (converted to the property's type) through the accessor.
    virtual void SetValue(const platform::PropertyValue& value);
    // Writes the value of `state` at once (the default value for a state beyond the binding's list).
    virtual void SetState(int state) = 0;

    // Authoring: keep one value per state.
    virtual void Resize(int n) = 0;
    virtual void AddState(int cloneFrom) = 0;
    virtual void RemoveState(int index) = 0;
    // Every state holds the default value: the binding does nothing and may be pruned.
    virtual bool IsEmptyState() const;
    virtual bool IsStateEqualDefault(int state) const = 0;
    virtual int StateCount() const = 0;

    // The property's value on the target now.
    virtual platform::PropertyValue GetCurrentValue();
    // The value `state` gives, as the property's type (empty when there is no accessor).
    virtual platform::PropertyValue GetStateValue(int state) = 0;
    // The state's value scaled by a weight (values that do not blend come back unchanged).
    virtual platform::PropertyValue GetStateValuePercent(int state, float percent);
    // Shows the blend `amount` of the way from state `from` to state `to`.
    virtual void SetToState(int from, int to, float amount);
    // One frame of a transition from `current` to `target` at `progress`, with the element's
    // weights (or the binding's own under Override), written through the accessor.
    virtual void SetValueAmount(int target, float progress, int stateCount, int current,
                                const std::vector<AmountData>& weights, bool isComplete);

    // Creates the accessor when missing; a binding whose property cannot be found is ignored from
    // then on (with one warning).
    bool EnsureField();
    void ClearWeights() { overrideData.nStateAmount.clear(); }

protected:
    // Weighted sum of the states' values. Values that do not blend (flags, texts, enumerations,
    // objects) keep `from`'s value until some state's weight reaches 1, so they switch when a
    // transition arrives.
    platform::PropertyValue Blend(const std::vector<AmountData>& weights, int stateCount, int from);
};
