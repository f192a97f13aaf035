#pragma once
// JSON form of records with a field table. Keys follow declaration order. Reading starts from the
// record as given (its defaults), overwrites only the keys present, ignores unknown keys and replaces
// lists whole. A bad document or a value of the wrong type is an error, never a crash.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Expected.h"
#include "platform/serial/Fields.h"
#include "platform/serial/FloatText.h"
#include "platform/serial/Nullable.h"

namespace platform {

using Json = nlohmann::ordered_json;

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
    if constexpr (HasFields<T>) {
        Json j = Json::object();
        ForEachField<T>([&](const auto& f) { j[std::string(f.name)] = ToJson(value.*(f.member)); });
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
        for (const auto& [k, v] : value) j[k] = ToJson(v);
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
            auto it = j.find(std::string(f.name));
            if (it == j.end()) return;
            status = FromJson(*it, out.*(f.member), path + "." + std::string(f.name));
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
        out = static_cast<T>(j.get<double>());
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
        list.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type v{};
            if (Status s = FromJson(j[i], v, path + "[" + std::to_string(i) + "]"); !s) return s;
            list.push_back(std::move(v));
        }
        out = std::move(list);
        return {};
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return fail("an object");
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type v{};
            if (Status s = FromJson(it.value(), v, path + "." + it.key()); !s) return s;
            map[it.key()] = std::move(v);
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
    return ToJson(value).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
