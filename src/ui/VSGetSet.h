#pragma once
// Accessors that read and write one named property of a binding's target. Made by name with the
// authoring rules (CreateFor below), once per binding.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/PropertyTable.h"
#include "platform/core/PropertyValue.h"

class VSGetSet {
public:
    virtual ~VSGetSet() = default;

    platform::PropertyTarget invokeTarget;
    platform::PropertyType dataType = platform::PropertyType::None;

    virtual platform::PropertyValue GetValue() = 0;
    // The value is converted to dataType by the caller.
    virtual void SetValue(const platform::PropertyValue& value) = 0;

    // The accessor for `name` on `target`, trying in order: the special names "m_IsActive" and
    // "m_Color.rgba"; a property of that name; the property the rename table gives; a field of that
    // name; for "m_Xyz", the property "xyz". Read-only properties do not match. Null when nothing
    // matches or target or name is missing.
    static std::unique_ptr<VSGetSet> CreateFor(platform::PropertyTarget target, std::string_view name);
};

// A property or field found in the property table.
class VSGetSet_Table : public VSGetSet {
public:
    explicit VSGetSet_Table(platform::PropertyTarget target, platform::BoundProperty property);
    platform::PropertyValue GetValue() override { return property_.Get(); }
    void SetValue(const platform::PropertyValue& value) override { property_.Set(value); }

private:
    platform::BoundProperty property_;
};

class VSGetSet_Property : public VSGetSet_Table {
public:
    using VSGetSet_Table::VSGetSet_Table;
};

class VSGetSet_Field : public VSGetSet_Table {
public:
    using VSGetSet_Table::VSGetSet_Table;
};

// The object itself rather than a component: "m_IsActive" is the node's own active flag.
// "m_Color.rgba" (a packed 32-bit colour) is recognised but not supported: it only warns.
class VSGetSet_GO : public VSGetSet {
public:
    VSGetSet_GO(platform::PropertyTarget target, std::string name);
    platform::PropertyValue GetValue() override;
    void SetValue(const platform::PropertyValue& value) override;

private:
    void WarnNotImplemented() const;
    std::string name_;
};

// The stored name's accessor name from the rename table, or empty text.
std::string_view VSRenamedProperty(std::string_view storedName);

// Makes sure the engine's drawable components have registered their properties. Widgets that bind
// properties by name call it before their first lookup.
void EnsureEngineProperties();
