#pragma once
// The exact JSON form of a record, for tools and tests: like ToJson, but an absent text, list or
// record is null (so null, "" and [] stay apart). Integers are written as integers, 64-bit exact.
// FromJson reads it back (null resets a Nullable).
#include <string>

#include "platform/serial/Json.h"

namespace platform {

template <class T>
Json ToCanonicalJson(const T& value) {
    if constexpr (HasFields<T>) {
        Json j = Json::object();
        ForEachField<T>([&](const auto& f) { j[std::string(f.name)] = ToCanonicalJson(value.*(f.member)); });
        return j;
    } else if constexpr (IsNullable<T>::value) {
        return value.isNull() ? Json(nullptr) : ToCanonicalJson(value.get());
    } else if constexpr (json_detail::IsVector<T>::value) {
        Json j = Json::array();
        for (const auto& v : value) j.push_back(ToCanonicalJson(v));
        return j;
    } else {
        return ToJson(value);
    }
}

// One compact line of UTF-8 (bytes that are not UTF-8 become U+FFFD).
template <class T>
std::string ToCanonicalJsonText(const T& value) {
    return ToCanonicalJson(value).dump();
}

}  // namespace platform
