#pragma once
// A typed value of a named property: what property tables read and write, and what widgets blend.
// Cheap to copy and never allocates: text is a view into storage owned elsewhere (the state that
// holds it, or the object it was read from), object references share ownership.
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "platform/core/Math.h"

namespace platform {

enum class PropertyType : uint8_t { None, Bool, Int, Int64, Enum, Float, Vec2, Vec3, Color, Text, Object };

std::string_view PropertyTypeName(PropertyType type);

// A shared reference to any object (a sprite, a font), tagged with its type.
struct ObjectRef {
    std::shared_ptr<void> ptr;
    const std::type_info* type = nullptr;

    ObjectRef() = default;
    template <class T>
    ObjectRef(std::shared_ptr<T> p) : ptr(std::move(p)), type(&typeid(T)) {
        if (!ptr) type = nullptr;
    }
    template <class T>
    std::shared_ptr<T> As() const {
        if (!ptr || !type || *type != typeid(T)) return nullptr;
        return std::static_pointer_cast<T>(ptr);
    }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const ObjectRef& o) const { return ptr == o.ptr; }
};

class PropertyValue {
public:
    PropertyValue() = default;

    static PropertyValue Bool(bool v);
    static PropertyValue Int(int32_t v);
    static PropertyValue Int64(int64_t v);
    static PropertyValue Enum(int32_t v);
    static PropertyValue Float(float v);
    static PropertyValue Vector2(platform::Vec2 v);
    static PropertyValue Vector3(platform::Vec3 v);
    static PropertyValue Colour(platform::Color v);
    static PropertyValue Text(std::string_view v);
    static PropertyValue Object(ObjectRef v);
    // The zero of a type: false, 0, empty text, no object.
    static PropertyValue Zero(PropertyType type);

    PropertyType type() const { return type_; }
    bool empty() const { return type_ == PropertyType::None; }

    bool AsBool() const;
    int32_t AsInt() const;
    int64_t AsInt64() const;
    float AsFloat() const;
    platform::Vec2 AsVec2() const;
    platform::Vec3 AsVec3() const;
    platform::Color AsColor() const;
    std::string_view AsText() const { return text_; }
    const ObjectRef& AsObject() const { return ref_; }

    // The same value as another type: numbers convert between every numeric type (a flag is true
    // when non-zero), vectors and colours between each other. False when they do not fit.
    bool ConvertTo(PropertyType type, PropertyValue& out) const;

    // Numbers (but not flags and enumerations), vectors and colours mix by weights.
    bool IsBlendable() const;
    // Multiplied by a weight; integers are truncated. Values that do not blend come back unchanged.
    PropertyValue Scaled(float weight) const;
    // Component-wise sum of two blendable values of the same type.
    void Add(const PropertyValue& other);

    bool operator==(const PropertyValue& o) const;

private:
    PropertyType type_ = PropertyType::None;
    float f_[4] = {0, 0, 0, 0};
    int64_t i_ = 0;
    std::string_view text_;
    ObjectRef ref_;
};

// Reads a value of `type` from text: numbers in decimal ("0.5", "3"), flags as numbers (non-zero is
// true), enumerations as their integer, vectors and colours as numbers separated by commas
// ("1,0.5,0" — a colour without alpha is opaque, a single number fills every component). Text is
// taken as it is. False, with `out` untouched, when the text does not read as that type.
bool ParsePropertyValue(std::string_view text, PropertyType type, PropertyValue& out);

}  // namespace platform
