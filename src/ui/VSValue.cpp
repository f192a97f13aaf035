/*
 * Keeps a text list and a reference list side by side, with isReference choosing which one is
 * read. Texts are parsed at each read against the accessor's dataType, so Parse, WarnUnreadable
 * and Read need an accessor; GetStateValue and SetState make sure of it first. Editing methods
 * change both lists whichever is in use.
 */
#include "ui/VSValue.h"

#include <algorithm>

#include "platform/core/Log.h"

using platform::PropertyType;
using platform::PropertyValue;

namespace {
template <class T>
bool InRange(const std::vector<T>& v, int i) {
    // The sign is tested first: -1 cast to size_t would become a huge number.
    return i >= 0 && static_cast<size_t>(i) < v.size();
}
}  // namespace

bool VSValue::Parse(const std::string& text, PropertyValue& out) const {
    if (property == "m_Bits") {
        // Layer masks keep all 64 bits: read as a whole number, not through a float.
        PropertyValue whole;
        // For example 16777217 (bits 0 and 24) would round to 16777216 in a 32-bit float and lose
        // bit 0.
        return platform::ParsePropertyValue(text, PropertyType::Int64, whole) &&
               whole.ConvertTo(field->dataType, out);
    }
    return platform::ParsePropertyValue(text, field->dataType, out);
}

void VSValue::WarnUnreadable(const std::string& text) {
    // The flag is shared by state texts and the default, so when both are unreadable the state's
    // text alone is reported.
    if (warned_) return;
    warned_ = true;
    platform::Log::Warning("Visual state: value \"" + text + "\" of \"" + property + "\" is not a " +
                           std::string(platform::PropertyTypeName(field->dataType)));
}

PropertyValue VSValue::Read(int state) {
    PropertyValue v;
    if (InRange(stateValues, state)) {
        if (Parse(stateValues[state], v)) return v;
        WarnUnreadable(stateValues[state]);
    }
    if (Parse(defaultValue, v)) return v;
    WarnUnreadable(defaultValue);
    // Writing this back leaves the target unchanged.
    return field->GetValue();
}

PropertyValue VSValue::GetStateValue(int state) {
    if (!EnsureField()) return {};
    if (isReference) {
        const platform::ObjectRef& ref = InRange(stateRefs, state) ? stateRefs[state] : defaultRef;
        return PropertyValue::Object(ref);
    }
    return Read(state);
}

void VSValue::SetState(int state) {
    if (!EnsureField()) return;
    if (isReference) {
        currentRef = InRange(stateRefs, state) ? stateRefs[state] : defaultRef;
        field->SetValue(PropertyValue::Object(currentRef));  // an empty reference writes "none"
        return;
    }
    // Holds the text chosen for the state, even when Read cannot parse it and falls back to
    // another value.
    currentValue = InRange(stateValues, state) ? stateValues[state] : defaultValue;
    field->SetValue(Read(state));
}

void VSValue::Resize(int n) {
    // Clamped before the casts below, where a negative count would turn into an enormous size.
    n = std::max(n, 0);
    stateValues.resize(static_cast<size_t>(n), defaultValue);
    stateRefs.resize(static_cast<size_t>(n), defaultRef);
}

void VSValue::AddState(int cloneFrom) {
    // Each list checks the index against its own length, so one may clone while the other takes
    // its default.
    stateValues.push_back(InRange(stateValues, cloneFrom) ? stateValues[cloneFrom] : defaultValue);
    stateRefs.push_back(InRange(stateRefs, cloneFrom) ? stateRefs[cloneFrom] : defaultRef);
}

void VSValue::RemoveState(int index) {
    if (InRange(stateValues, index)) stateValues.erase(stateValues.begin() + index);
    if (InRange(stateRefs, index)) stateRefs.erase(stateRefs.begin() + index);
}

// Texts are compared as written, not as values: "1" and "1.0" count as different.
bool VSValue::IsStateEqualDefault(int state) const {
    if (isReference) return !InRange(stateRefs, state) || stateRefs[state] == defaultRef;
    return !InRange(stateValues, state) || stateValues[state] == defaultValue;
}

int VSValue::StateCount() const {
    return static_cast<int>(isReference ? stateRefs.size() : stateValues.size());
}
