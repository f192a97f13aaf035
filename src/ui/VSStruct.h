#pragma once
// A binding with structured values (vectors, colours, numbers) held as typed values, one per state.
// Texts and object references belong in VSValue.
#include <vector>

#include "platform/core/PropertyValue.h"
#include "ui/VSPropertyBase.h"

class VSStruct : public VSPropertyBase {
public:
    platform::PropertyValue defaultValue;
    std::vector<platform::PropertyValue> stateValues;

    void SetState(int state) override;
    void Resize(int n) override;
    void AddState(int cloneFrom) override;
    void RemoveState(int index) override;
    bool IsStateEqualDefault(int state) const override;
    int StateCount() const override { return static_cast<int>(stateValues.size()); }
    platform::PropertyValue GetStateValue(int state) override;

private:
    bool warned_ = false;
};
