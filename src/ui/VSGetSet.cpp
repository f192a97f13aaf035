/*
 * Resolves a stored property name to an accessor for one target. The special names get an accessor
 * that works on the target's node; other names are looked up in the property table under several
 * spellings, and the first writable match wins. A table accessor keeps the entry it was made with
 * and passes values straight through, so they must already have the accessor's dataType.
 */
#include "ui/VSGetSet.h"

#include <array>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/RenderProperties.h"

using platform::PropertyKind;
using platform::PropertyTable;
using platform::PropertyTarget;
using platform::PropertyType;
using platform::PropertyValue;

namespace {

struct Rename {
    std::string_view stored;
    std::string_view accessor;
};

// Names content stores for engine settings, and the accessor each one means.
constexpr std::array<Rename, 14> kRenames{{
    {"field of view", "fieldOfView"},
    {"m_BackGroundColor", "backgroundColor"},
    {"orthographic size", "orthographicSize"},
    {"near clip plane", "nearClipPlane"},
    {"far clip plane", "farClipPlane"},
    {"m_NormalizedViewPortRect", "rect"},
    {"m_OcclusionCulling", "useOcclusionCulling"},
    {"m_HDR", "allowHDR"},
    {"m_Bits", "m_value"},
    {"m_FontData.m_FontStyle", "fontStyle"},
    {"m_FontData.m_FontSize", "fontSize"},
    {"m_FontData.m_LineSpacing", "lineSpacing"},
    {"m_FontData.m_Alignment", "alignment"},
    {"m_FontData.m_RichText", "richText"},
}};

constexpr std::string_view kActive = "m_IsActive";
constexpr std::string_view kPackedColor = "m_Color.rgba";

}  // namespace

// The match is exact and case-sensitive. The result views a string literal, so callers may keep
// it.
std::string_view VSRenamedProperty(std::string_view storedName) {
    for (const auto& r : kRenames)
        if (r.stored == storedName) return r.accessor;
    return {};
}

// CreateFor calls this before each table search, so the registration has to bear being repeated.
void EnsureEngineProperties() { platform::RegisterRenderProperties(); }

std::unique_ptr<VSGetSet> VSGetSet::CreateFor(PropertyTarget target, std::string_view name) {
    if (!target || name.empty()) return nullptr;
    // Decided before the table is asked. The node is not checked yet: GetValue and SetValue deal
    // with a target that has none.
    if (name == kActive || name == kPackedColor)
        return std::make_unique<VSGetSet_GO>(target, std::string(name));

    EnsureEngineProperties();
    const PropertyTable& table = PropertyTable::Instance();
    // Read-only properties cannot take a state's value: they do not match at all.
    auto find = [&](std::string_view n, PropertyKind kind) {
        // A read-only match is turned into an empty one, so the search goes on to the next rule
        // instead of ending here.
        platform::BoundProperty p = table.Find(target, n, kind);
        return p.writable() ? p : platform::BoundProperty{};
    };
    if (auto p = find(name, PropertyKind::Property)) return std::make_unique<VSGetSet_Property>(target, p);
    // This has to come before the "m_" rule: "m_HDR" means "allowHDR", while that rule would make
    // "hDR" of it.
    if (std::string_view renamed = VSRenamedProperty(name); !renamed.empty())
        if (auto p = find(renamed, PropertyKind::Property); p || (p = find(renamed, PropertyKind::Field)))
            return std::make_unique<VSGetSet_Property>(target, p);
    if (auto p = find(name, PropertyKind::Field)) return std::make_unique<VSGetSet_Field>(target, p);
    // The length test guarantees a character after the prefix.
    if (name.size() > 2 && name.substr(0, 2) == "m_") {
        // Stored member "m_Sprite" is the property "sprite".
        char first = name[2];
        if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
        char buf[128];
        const size_t n = name.size() - 2;
        // The view below carries its own length, so no terminator is needed and up to 127
        // characters fit. A longer name matches nothing.
        if (n < sizeof buf) {
            buf[0] = first;
            // For "m_Sprite" n is 6: 's' is already in place and the 5 characters "prite" follow.
            // For a single letter after the prefix, substr(3) is empty and nothing is copied.
            name.substr(3).copy(buf + 1, n - 1);
            if (auto p = find(std::string_view(buf, n), PropertyKind::Property))
                return std::make_unique<VSGetSet_Property>(target, p);
        }
    }
    return nullptr;
}

VSGetSet_Table::VSGetSet_Table(PropertyTarget target, platform::BoundProperty property)
    : property_(property) {
    invokeTarget = target;
    // Callers convert to this type before SetValue, so it must be the table entry's own type.
    dataType = property.type();
}

VSGetSet_GO::VSGetSet_GO(PropertyTarget target, std::string name) : name_(std::move(name)) {
    invokeTarget = target;
    // The packed colour is declared as an unsigned 32-bit number: 64 bits hold every value.
    dataType = name_ == kActive ? PropertyType::Bool : PropertyType::Int64;
}

void VSGetSet_GO::WarnNotImplemented() const {
    platform::Log::Warning("Property not implement :: " + name_ +
                           " target: " + PropertyTable::Instance().Describe(invokeTarget));
}

PropertyValue VSGetSet_GO::GetValue() {
    if (name_ != kActive) {
        WarnNotImplemented();
        // A zero of the declared type, so the caller still gets a value matching dataType.
        return PropertyValue::Zero(dataType);
    }
    platform::Node* node = invokeTarget.owner();
    // A target without a node reads as inactive.
    return PropertyValue::Bool(node && node->activeSelf());
}

void VSGetSet_GO::SetValue(const PropertyValue& value) {
    platform::Node* node = invokeTarget.owner();
    // Tested before the name, so a missing node gives this warning for the packed colour too.
    if (!node) {
        platform::Log::Warning(" InvokeTarget should not be null !");
        return;
    }
    if (name_ != kActive) {
        WarnNotImplemented();
        return;
    }
    node->SetActive(value.AsBool());
}
