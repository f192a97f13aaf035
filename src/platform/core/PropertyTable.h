#pragma once
// Named, typed properties of the engine's objects, registered once per class, so content can say
// "the colour of that sprite" by name and widgets can read and write it without knowing the class.
//
//   PropertyTable::Instance().Class<SpriteRenderer>("SpriteRenderer")
//       .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor)
//       .Property("sortingOrder", &SpriteRenderer::sortingOrder);
//   auto p = PropertyTable::Instance().Find(renderer, "color");
//   if (p) p.Set(PropertyValue::Colour(Color::black()));
//
// A class's registrations also serve every class derived from it (looked up with dynamic_cast): the
// object's own class is asked first, then the others in the order they were registered. Node's transform and
// name and Component's "enabled" come built in.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/PropertyValue.h"

namespace platform {

class Node;
class Component;

// The object a property lives on: a node or one of its components.
struct PropertyTarget {
    Node* node = nullptr;
    Component* component = nullptr;

    PropertyTarget() = default;
    PropertyTarget(std::nullptr_t) {}
    PropertyTarget(Node* n) : node(n) {}
    PropertyTarget(Component* c) : component(c) {}

    explicit operator bool() const { return node || component; }
    // The node itself, or the component's node.
    Node* owner() const;
    bool operator==(const PropertyTarget&) const = default;
};

// Registered properties are either "properties" (accessors) or "fields" (plain members); lookups
// that follow authoring rules may ask for one kind first.
enum class PropertyKind : uint8_t { Property, Field };

struct PropertyInfo {
    std::string name;
    PropertyType type = PropertyType::None;
    PropertyKind kind = PropertyKind::Property;
    std::function<PropertyValue(const void* object)> get;
    // Empty for read-only properties. The value has already been converted to `type`.
    std::function<void(void* object, const PropertyValue& value)> set;
};

// One property found on one object.
class BoundProperty {
public:
    BoundProperty() = default;
    BoundProperty(void* object, const PropertyInfo* info) : object_(object), info_(info) {}

    explicit operator bool() const { return info_ != nullptr; }
    const PropertyInfo& info() const { return *info_; }
    PropertyType type() const { return info_ ? info_->type : PropertyType::None; }
    bool writable() const { return info_ && info_->set; }

    PropertyValue Get() const { return info_ ? info_->get(object_) : PropertyValue{}; }
    // Converts the value to the property's type first; false when it does not convert or the
    // property is read-only.
    bool Set(const PropertyValue& value) const;

private:
    void* object_ = nullptr;
    const PropertyInfo* info_ = nullptr;
};

namespace detail {

template <class V>
struct PropertyTraits;

template <>
struct PropertyTraits<bool> {
    static constexpr PropertyType type = PropertyType::Bool;
    static PropertyValue To(bool v) { return PropertyValue::Bool(v); }
    static bool From(const PropertyValue& v) { return v.AsBool(); }
};
template <>
struct PropertyTraits<float> {
    static constexpr PropertyType type = PropertyType::Float;
    static PropertyValue To(float v) { return PropertyValue::Float(v); }
    static float From(const PropertyValue& v) { return v.AsFloat(); }
};
template <>
struct PropertyTraits<Vec2> {
    static constexpr PropertyType type = PropertyType::Vec2;
    static PropertyValue To(Vec2 v) { return PropertyValue::Vector2(v); }
    static Vec2 From(const PropertyValue& v) { return v.AsVec2(); }
};
template <>
struct PropertyTraits<Vec3> {
    static constexpr PropertyType type = PropertyType::Vec3;
    static PropertyValue To(Vec3 v) { return PropertyValue::Vector3(v); }
    static Vec3 From(const PropertyValue& v) { return v.AsVec3(); }
};
template <>
struct PropertyTraits<Color> {
    static constexpr PropertyType type = PropertyType::Color;
    static PropertyValue To(Color v) { return PropertyValue::Colour(v); }
    static Color From(const PropertyValue& v) { return v.AsColor(); }
};
template <>
struct PropertyTraits<std::string> {
    static constexpr PropertyType type = PropertyType::Text;
    static PropertyValue To(const std::string& v) { return PropertyValue::Text(v); }
    static std::string From(const PropertyValue& v) { return std::string(v.AsText()); }
};
template <class V>
requires(std::is_integral_v<V> && !std::is_same_v<V, bool>) struct PropertyTraits<V> {
    static constexpr PropertyType type = sizeof(V) <= 4 ? PropertyType::Int : PropertyType::Int64;
    static PropertyValue To(V v) {
        if constexpr (sizeof(V) <= 4)
            return PropertyValue::Int(static_cast<int32_t>(v));
        else
            return PropertyValue::Int64(static_cast<int64_t>(v));
    }
    static V From(const PropertyValue& v) { return static_cast<V>(v.AsInt64()); }
};
template <class V>
requires std::is_enum_v<V>
struct PropertyTraits<V> {
    static constexpr PropertyType type = PropertyType::Enum;
    static PropertyValue To(V v) { return PropertyValue::Enum(static_cast<int32_t>(v)); }
    static V From(const PropertyValue& v) { return static_cast<V>(v.AsInt()); }
};
template <class T>
struct PropertyTraits<std::shared_ptr<T>> {
    static constexpr PropertyType type = PropertyType::Object;
    static PropertyValue To(const std::shared_ptr<T>& v) { return PropertyValue::Object(ObjectRef(v)); }
    static std::shared_ptr<T> From(const PropertyValue& v) { return v.AsObject().template As<T>(); }
};

}  // namespace detail

class PropertyTable {
    struct ClassEntry;

public:
    // The process-wide table, with the built-in properties of Node and Component.
    static PropertyTable& Instance();

    template <class T>
    class ClassBuilder {
    public:
        // A property with a getter and a setter: member functions or callables taking (const T&) and
        // (T&, value). A setter of text is only called when the text changes.
        template <class Get, class Set>
        ClassBuilder& Property(std::string name, Get get, Set set) {
            Add(std::move(name), PropertyKind::Property, get, set);
            return *this;
        }
        template <class Get>
        ClassBuilder& ReadOnly(std::string name, Get get) {
            Add(std::move(name), PropertyKind::Property, get, nullptr);
            return *this;
        }
        // A plain data member, as a property or as a field.
        template <class M>
        ClassBuilder& Property(std::string name, M T::*member) {
            Add(std::move(name), PropertyKind::Property, member, Assign(member));
            return *this;
        }
        template <class M>
        ClassBuilder& Field(std::string name, M T::*member) {
            Add(std::move(name), PropertyKind::Field, member, Assign(member));
            return *this;
        }

    private:
        friend class PropertyTable;
        explicit ClassBuilder(ClassEntry& entry) : entry_(entry) {}

        template <class M>
        static auto Assign(M T::*member) {
            return [member](T& t, M v) { t.*member = std::move(v); };
        }

        template <class Get, class Set>
        void Add(std::string name, PropertyKind kind, Get get, Set set) {
            using V = std::decay_t<std::invoke_result_t<Get, const T&>>;
            using Traits = detail::PropertyTraits<V>;
            PropertyInfo info;
            info.name = std::move(name);
            info.type = Traits::type;
            info.kind = kind;
            info.get = [get](const void* o) {
                return Traits::To(std::invoke(get, *static_cast<const T*>(o)));
            };
            if constexpr (!std::is_same_v<Set, std::nullptr_t>) {
                info.set = [get, set](void* o, const PropertyValue& v) {
                    T& t = *static_cast<T*>(o);
                    if constexpr (Traits::type == PropertyType::Text) {
                        // Unchanged text is not copied again (writes happen every frame of a blend).
                        if (std::string_view(std::invoke(get, std::as_const(t))) == v.AsText()) return;
                    } else {
                        (void)get;
                    }
                    std::invoke(set, t, Traits::From(v));
                };
            }
            PropertyTable::AddProperty(entry_, std::move(info));
        }

        ClassEntry& entry_;
    };

    // Registers (or extends) class T. T is Node or a Component type.
    template <class T>
    ClassBuilder<T> Class(std::string name) {
        static_assert(std::is_same_v<T, Node> || std::is_base_of_v<Component, T>);
        ClassEntry& e = Entry(std::type_index(typeid(T)), std::move(name), [](PropertyTarget t) -> void* {
            if constexpr (std::is_same_v<T, Node>)
                return t.node;
            else
                return dynamic_cast<T*>(t.component);
        });
        return ClassBuilder<T>(e);
    }

    // The property called `name` on the target, of the given kind, or an empty result.
    BoundProperty Find(PropertyTarget target, std::string_view name,
                       PropertyKind kind = PropertyKind::Property) const;
    // Either kind, properties first.
    BoundProperty FindAny(PropertyTarget target, std::string_view name) const;

    // "Node name (ClassName)" for log lines; the class is the object's own when registered.
    std::string Describe(PropertyTarget target) const;

    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

private:
    struct ClassEntry {
        std::type_index type;
        std::string name;
        void* (*cast)(PropertyTarget);
        // unique_ptr so BoundProperty pointers stay valid as more are added.
        std::vector<std::unique_ptr<PropertyInfo>> properties;
    };

    PropertyTable();
    ClassEntry& Entry(std::type_index type, std::string name, void* (*cast)(PropertyTarget));
    static void AddProperty(ClassEntry& entry, PropertyInfo info);
    const ClassEntry* ExactClass(PropertyTarget target) const;

    std::vector<std::unique_ptr<ClassEntry>> classes_;
};

}  // namespace platform
