#pragma once
// JSON documents and the JSON form of records.
//
// `Json` is the game's own small document value (null, true/false, numbers, text, lists and objects
// that keep their key order); the parser behind it lives in Json.cpp, so no other file sees a JSON
// library. Records with a field table go through ToJson/FromJson: keys follow declaration order;
// reading starts from the record as given (its defaults), overwrites only the keys present, ignores
// unknown keys and replaces lists whole. A bad document or a value of the wrong type is an error,
// never a crash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Expected.h"
#include "platform/serial/Fields.h"
#include "platform/serial/FloatText.h"
#include "platform/serial/Nullable.h"

namespace platform {

class Json {
public:
    enum class Type : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
    using Array = std::vector<Json>;
    using Member = std::pair<std::string, Json>;
    using Object = std::vector<Member>;  // in insertion order; keys are unique

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : value_(b) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Json(T n) {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<int64_t>(n);
        else
            value_ = static_cast<uint64_t>(n);
    }
    template <class T>
    requires std::is_floating_point_v<T> Json(T d) : value_(static_cast<double>(d)) {}
    Json(std::string s) : value_(std::move(s)) {}
    Json(std::string_view s) : value_(std::string(s)) {}
    Json(const char* s) : value_(std::string(s)) {}
    template <class T>
    Json(const std::vector<T>& list) : value_(Array(list.begin(), list.end())) {}
    // A list whose every element is a [text, value] pair makes an object, any other list an array:
    // Json{{"id", 1}, {"name", "x"}} is {"id":1,"name":"x"}.
    Json(std::initializer_list<Json> list);

    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }
    static Json array(std::initializer_list<Json> list) { return Json(Array(list)); }

    Type type() const { return static_cast<Type>(value_.index()); }
    bool is_null() const { return type() == Type::Null; }
    bool is_boolean() const { return type() == Type::Boolean; }
    bool is_number() const { return is_number_integer() || type() == Type::Float; }
    bool is_number_integer() const { return type() == Type::Integer || type() == Type::Unsigned; }
    bool is_number_unsigned() const { return type() == Type::Unsigned; }
    bool is_number_float() const { return type() == Type::Float; }
    bool is_string() const { return type() == Type::String; }
    bool is_array() const { return type() == Type::Array; }
    bool is_object() const { return type() == Type::Object; }

    // The value as T: a number converts (clamped to T's range), a text copies; a value of another
    // type gives T's empty value. Check the type first where it matters.
    template <class T>
    T get() const;

    // Members. The const forms give null for a missing key or a value that is no object; the
    // others turn a null into an object and add the key.
    Json& operator[](std::string_view key);
    const Json& operator[](std::string_view key) const;
    Json& operator[](const char* key) { return (*this)[std::string_view(key)]; }
    const Json& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Json& at(std::string_view key) const { return (*this)[key]; }
    const Json* find(std::string_view key) const;
    Json* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The member as T when it holds a value of T's kind, else `fallback`.
    template <class T>
    T value(std::string_view key, T fallback) const;
    std::string value(std::string_view key, const char* fallback) const {
        return value<std::string>(key, fallback);
    }
    bool erase(std::string_view key);
    // Appends a member without looking for the key first: for writers whose keys are new (a field
    // table, a map). Turns a null into an object.
    void emplace(std::string key, Json v);
    const Object& items() const;  // empty unless an object

    // Elements. Indexing outside an array gives null (const) or grows it with nulls.
    Json& operator[](size_t index);
    const Json& operator[](size_t index) const;
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, size_t>) const Json&
    operator[](T index) const {
        if constexpr (std::is_signed_v<T>)
            if (index < 0) return Null();
        return (*this)[static_cast<size_t>(index)];
    }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, size_t>) Json&
    operator[](T index) {
        return (*this)[static_cast<size_t>(std::max<T>(index, 0))];
    }
    void push_back(Json v);         // turns a null into an array
    const Array& elements() const;  // empty unless an array

    size_t size() const;  // elements or members; 0 for null, 1 for any other value
    bool empty() const { return size() == 0; }

    // JSON text: compact (indent < 0) or one member per line. Text that is not UTF-8 is written
    // with U+FFFD in place of each broken sequence; numbers that are not finite as null.
    std::string dump(int indent = -1) const;

    friend bool operator==(const Json& a, const Json& b);
    friend void PrintTo(const Json& j, std::ostream* os);

private:
    explicit Json(Array a) : value_(std::move(a)) {}
    explicit Json(Object o) : value_(std::move(o)) {}
    static const Json& Null();
    void AppendTo(std::string& out, int indent, int level) const;

    std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, Array, Object> value_;
};

namespace json_detail {

// Clamped, so outside numbers never reach an undefined conversion.
template <class T, class From>
T ClampTo(From v) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(v)) return T{};
        if (v <= static_cast<From>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        if (v >= static_cast<From>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    } else {
        if (std::cmp_less(v, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        if (std::cmp_greater(v, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return static_cast<T>(v);
    }
}

}  // namespace json_detail

template <class T>
T Json::get() const {
    if constexpr (std::is_same_v<T, Json>) {
        return *this;
    } else if constexpr (std::is_same_v<T, bool>) {
        const bool* b = std::get_if<bool>(&value_);
        return b && *b;
    } else if constexpr (std::is_arithmetic_v<T>) {
        switch (type()) {
            case Type::Integer:
                return json_detail::ClampTo<T>(std::get<int64_t>(value_));
            case Type::Unsigned:
                return json_detail::ClampTo<T>(std::get<uint64_t>(value_));
            case Type::Float:
                return json_detail::ClampTo<T>(std::get<double>(value_));
            default:
                return T{};
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        const std::string* s = std::get_if<std::string>(&value_);
        return s ? *s : std::string();
    } else {
        static_assert(sizeof(T) == 0, "Json::get: no such conversion");
    }
}

template <class T>
T Json::value(std::string_view key, T fallback) const {
    const Json* v = find(key);
    if (!v) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return v->is_boolean() ? v->get<bool>() : fallback;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return v->is_number() ? v->get<T>() : fallback;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v->is_string() ? v->get<std::string>() : fallback;
    } else {
        return v->get<T>();
    }
}

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

}  // namespace json_detail

template <class T>
Json ToJson(const T& value) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (HasFields<T>) {
        Json j = Json::object();
        ForEachField<T>([&](const auto& f) { j.emplace(std::string(f.name), ToJson(value.*(f.member))); });
        return j;
    } else if constexpr (IsNullable<T>::value) {
        return ToJson(value.get());  // absent texts and lists take their empty form
    } else if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatAsShortDouble(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return value;
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (IsOptional<T>::value || IsShared<T>::value) {
        return value ? ToJson(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json j = Json::array();
        for (const auto& v : value) j.push_back(ToJson(v));
        return j;
    } else if constexpr (IsStringMap<T>::value) {
        Json j = Json::object();
        for (const auto& [k, v] : value) j.emplace(k, ToJson(v));
        return j;
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

// Reads `j` into `out`. `path` names the place for error messages.
template <class T>
Status FromJson(const Json& j, T& out, const std::string& path = "$") {
    using namespace json_detail;
    auto fail = [&](const char* what) { return Status(MakeError(path + ": expected " + what)); };
    if constexpr (HasFields<T>) {
        if (!j.is_object()) return fail("an object");
        Status status;
        ForEachField<T>([&](const auto& f) {
            if (!status.ok()) return;
            const Json* member = j.find(f.name);
            if (!member) return;
            status = FromJson(*member, out.*(f.member), path + "." + std::string(f.name));
        });
        return status;
    } else if constexpr (IsNullable<T>::value || IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return {};
        }
        typename T::value_type v{};
        if (Status s = FromJson(j, v, path); !s) return s;
        out = std::move(v);
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return fail("true or false");
        out = j.get<bool>();
        return {};
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (Status s = FromJson(j, raw, path); !s) return s;
        out = static_cast<T>(raw);
        return {};
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number()) return fail("a number");
        long double v;
        if (j.is_number_unsigned())
            v = static_cast<long double>(j.get<uint64_t>());
        else if (j.is_number_integer())
            v = static_cast<long double>(j.get<int64_t>());
        else {
            const double d = j.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d) return fail("a whole number");
            v = d;
        }
        if (v < static_cast<long double>(std::numeric_limits<T>::min()) ||
            v > static_cast<long double>(std::numeric_limits<T>::max()))
            return fail("a number in range");
        if (j.is_number_unsigned())
            out = static_cast<T>(j.get<uint64_t>());
        else if (j.is_number_integer())
            out = static_cast<T>(j.get<int64_t>());
        else
            out = static_cast<T>(v);
        return {};
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return fail("a number");
        // Beyond the type's range a value would turn infinite and could not be written back.
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return fail("a number in range");
        out = static_cast<T>(d);
        return {};
    } else if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return {};
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return fail("a string");
        out = j.get<std::string>();
        return {};
    } else if constexpr (IsShared<T>::value) {
        if (j.is_null()) {
            out.reset();
            return {};
        }
        auto v = std::make_shared<typename T::element_type>();
        if (Status s = FromJson(j, *v, path); !s) return s;
        out = std::move(v);
        return {};
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return fail("an array");
        T list;
        const Json::Array& elements = j.elements();
        list.reserve(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            typename T::value_type v{};
            if (Status s = FromJson(elements[i], v, path + "[" + std::to_string(i) + "]"); !s) return s;
            list.push_back(std::move(v));
        }
        out = std::move(list);
        return {};
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return fail("an object");
        T map;
        for (const auto& [key, member] : j.items()) {
            typename T::mapped_type v{};
            if (Status s = FromJson(member, v, path + "." + key); !s) return s;
            map[key] = std::move(v);
        }
        out = std::move(map);
        return {};
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

// Parses JSON text; never throws. A document nested deeper than 64 levels is an error.
Expected<Json> ParseJsonText(std::string_view text);

// Reads a record from JSON text, starting from `defaults`.
template <class T>
Expected<T> FromJsonText(std::string_view text, T defaults = T{}) {
    auto j = ParseJsonText(text);
    if (!j) return MakeError(j.error());
    if (Status s = FromJson(*j, defaults); !s) return MakeError(s.error());
    return defaults;
}

// Compact JSON text (indent < 0) or indented.
template <class T>
std::string ToJsonText(const T& value, int indent = -1) {
    return ToJson(value).dump(indent);
}

}  // namespace platform
