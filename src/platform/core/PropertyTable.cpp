/*
 * Keeps the registry of named properties and resolves a name on a live object to a BoundProperty.
 * That result pairs the object's address, cast to the registering class, with the stored
 * PropertyInfo, so it may be used only while the object lives. Lookup tries the entry for the
 * object's exact type, then the other entries in registration order, where a successful cast
 * decides.
 */
#include "platform/core/PropertyTable.h"

#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Node.h"

namespace platform {

Node* PropertyTarget::owner() const { return node ? node : component ? component->node() : nullptr; }

bool BoundProperty::Set(const PropertyValue& value) const {
    if (!info_ || !info_->set) return false;
    PropertyValue converted;
    if (!value.ConvertTo(info_->type, converted)) return false;
    info_->set(object_, converted);
    // True means the value was accepted; a text setter may still have been skipped because the
    // text was equal.
    return true;
}

PropertyTable& PropertyTable::Instance() {
    // Built on first use, so registrations made by static initialisers elsewhere work in whatever
    // order they run.
    static PropertyTable table;
    return table;
}

PropertyTable::PropertyTable() {
    Class<Node>("Node")
        .Property("name", &Node::name)
        .Property("localPosition", &Node::localPosition)
        .Property("localScale", &Node::localScale)
        .Property("localRotation", &Node::localRotation)
        .Property("position", &Node::position, &Node::SetPosition)
        .ReadOnly("activeSelf", &Node::activeSelf)
        .ReadOnly("activeInHierarchy", &Node::activeInHierarchy);
    Class<Component>("Component")
        .Property("enabled", &Component::enabled, &Component::SetEnabled)
        .ReadOnly("isActiveAndEnabled", &Component::isActiveAndEnabled);
}

// The first registration fixes the name and cast; later calls for the same type return that entry
// for extension.
PropertyTable::ClassEntry& PropertyTable::Entry(std::type_index type, std::string name,
                                                void* (*cast)(PropertyTarget)) {
    for (auto& c : classes_)
        if (c->type == type) return *c;
    classes_.push_back(std::make_unique<ClassEntry>(ClassEntry{type, std::move(name), cast, {}}));
    return *classes_.back();
}

// A property and a field may share a name. Replacement assigns into the existing PropertyInfo, so
// BoundProperty objects already handed out stay valid and use the new accessors.
void PropertyTable::AddProperty(ClassEntry& entry, PropertyInfo info) {
    for (auto& p : entry.properties)
        if (p->name == info.name && p->kind == info.kind) {
            *p = std::move(info);  // registering again replaces
            return;
        }
    entry.properties.push_back(std::make_unique<PropertyInfo>(std::move(info)));
}

const PropertyTable::ClassEntry* PropertyTable::ExactClass(PropertyTarget target) const {
    if (!target) return nullptr;
    // typeid of the dereferenced pointer gives the dynamic type, so a derived class that was not
    // registered finds no entry here and is served through its bases in Find.
    const std::type_index own =
        target.component ? std::type_index(typeid(*target.component)) : std::type_index(typeid(Node));
    for (auto& c : classes_)
        if (c->type == own) return c.get();
    return nullptr;
}

BoundProperty PropertyTable::Find(PropertyTarget target, std::string_view name, PropertyKind kind) const {
    if (!target || name.empty()) return {};
    auto search = [&](const ClassEntry& c) -> BoundProperty {
        for (auto& p : c.properties)
            if (p->kind == kind && p->name == name) {
                // The cast gives null when the target is not of that class, so a property of the
                // same name on an unrelated class is passed over.
                void* object = c.cast(target);
                if (object) return BoundProperty(object, p.get());
            }
        return {};
    };
    const ClassEntry* exact = ExactClass(target);
    // Asking the own class first lets it override a name such as "enabled", although Component was
    // registered earlier.
    if (exact)
        if (auto found = search(*exact)) return found;
    for (auto& c : classes_) {
        if (c.get() == exact) continue;
        if (auto found = search(*c)) return found;
    }
    return {};
}

BoundProperty PropertyTable::FindAny(PropertyTarget target, std::string_view name) const {
    // Kind outranks class: a property from a base class wins over a field of the object's own
    // class.
    if (auto p = Find(target, name, PropertyKind::Property)) return p;
    return Find(target, name, PropertyKind::Field);
}

std::string PropertyTable::Describe(PropertyTarget target) const {
    if (!target) return "null";
    const Node* owner = target.owner();
    std::string text = owner ? owner->name : std::string("(no node)");
    const ClassEntry* exact = ExactClass(target);
    text += " (";
    // A component of an unregistered class is shown as "Component"; a node called Lamp reads "Lamp
    // (Node)".
    text += exact ? exact->name : target.component ? "Component" : "Node";
    text += ")";
    return text;
}

}  // namespace platform
