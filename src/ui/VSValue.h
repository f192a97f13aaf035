#pragma once
// A binding with plain values stored as text, one per state: numbers in decimal, enumerations as
// their integer, flags as "0" or "1", vectors and colours as numbers separated by commas, texts as
// they are. With isReference the states hold object references (sprites, fonts) instead.
#include <string>
#include <vector>

#include "platform/core/PropertyValue.h"
#include "ui/VSPropertyBase.h"

class VSValue : public VSPropertyBase {
public:
    bool isReference = false;
    std::string defaultValue;
    std::string currentValue;
    std::vector<std::string> stateValues;
    platform::ObjectRef defaultRef;
    platform::ObjectRef currentRef;
    std::vector<platform::ObjectRef> stateRefs;

    void SetState(int state) override;
    void Resize(int n) override;
    void AddState(int cloneFrom) override;
    void RemoveState(int index) override;
    bool IsStateEqualDefault(int state) const override;
    int StateCount() const override;
    platform::PropertyValue GetStateValue(int state) override;

private:
    // Text of a state read as the property's type; a state that does not read falls back to the
    // default, a default that does not read to the property's present value.
    platform::PropertyValue Read(int state);
    bool Parse(const std::string& text, platform::PropertyValue& out) const;
    void WarnUnreadable(const std::string& text);
    bool warned_ = false;
};
