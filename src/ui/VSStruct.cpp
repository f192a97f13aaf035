/*
 * Keeps typed values and converts them to the property's type on each read. A state outside the
 * list takes the default value; a value that does not fit is replaced by what the target holds
 * now, so writing it back changes nothing.
 */
#include "ui/VSStruct.h"

#include <algorithm>

#include "platform/core/Log.h"

using platform::PropertyType;
using platform::PropertyValue;

PropertyValue VSStruct::GetStateValue(int state) {
    if (!EnsureField()) return {};
    const bool own = state >= 0 && static_cast<size_t>(state) < stateValues.size();
    const PropertyValue& stored = own ? stateValues[state] : defaultValue;
    PropertyValue v;
    // Text views would outlive nothing here, so only values that own their data are taken.
    if (stored.type() != PropertyType::Text && stored.ConvertTo(field->dataType, v)) return v;
    // One warning per binding: later misfits, in other states too, stay silent.
    if (!warned_) {
        warned_ = true;
        platform::Log::Warning("Visual state: a " + std::string(platform::PropertyTypeName(stored.type())) +
                               " value does not fit \"" + property + "\" (" +
                               std::string(platform::PropertyTypeName(field->dataType)) + ")");
    }
    return field->GetValue();
}

void VSStruct::SetState(int state) {
    if (!EnsureField()) return;
    field->SetValue(GetStateValue(state));
}

// Added states take the default, a smaller count drops the last ones, and a negative count is
// treated as 0.
void VSStruct::Resize(int n) { stateValues.resize(static_cast<size_t>(std::max(n, 0)), defaultValue); }

void VSStruct::AddState(int cloneFrom) {
    const bool own = cloneFrom >= 0 && static_cast<size_t>(cloneFrom) < stateValues.size();
    // An index outside the list, such as -1, adds the default. The element passed may lie in this
    // same vector, which push_back allows.
    stateValues.push_back(own ? stateValues[cloneFrom] : defaultValue);
}

void VSStruct::RemoveState(int index) {
    if (index >= 0 && static_cast<size_t>(index) < stateValues.size())
        stateValues.erase(stateValues.begin() + index);
}

// A state outside the list counts as default because GetStateValue gives it the default value.
bool VSStruct::IsStateEqualDefault(int state) const {
    return state < 0 || static_cast<size_t>(state) >= stateValues.size() ||
           stateValues[state] == defaultValue;
}
