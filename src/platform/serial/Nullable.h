#pragma once
// A text or list that may be absent (null) as well as empty. Stored binary forms keep the
// difference; the JSON forms of records write an absent value as its empty form ("" or []).
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <class T>
class Nullable {
public:
    using value_type = T;

    Nullable() = default;  // absent
    Nullable(T value) : v_(std::move(value)) {}
    template <class U = T>
    requires std::is_same_v<U, std::string> Nullable(const char* s) : v_(std::string(s)) {}

    bool isNull() const { return !v_.has_value(); }
    // The value, or an empty one when absent.
    const T& get() const {
        static const T empty{};
        return v_ ? *v_ : empty;
    }
    operator const T&() const { return get(); }
    const T* operator->() const { return &get(); }
    // The value for changing it; an absent value becomes an empty one first.
    T& edit() {
        if (!v_) v_.emplace();
        return *v_;
    }
    void reset() { v_.reset(); }
    Nullable& operator=(T value) {
        v_ = std::move(value);
        return *this;
    }
    template <class U = T>
    requires std::is_same_v<U, std::string> Nullable& operator=(const char* s) {
        v_ = std::string(s);
        return *this;
    }
    bool operator==(const Nullable&) const = default;

private:
    std::optional<T> v_;
};

using NullableText = Nullable<std::string>;
template <class T>
using List = Nullable<std::vector<T>>;

template <class T>
struct IsNullable : std::false_type {};
template <class T>
struct IsNullable<Nullable<T>> : std::true_type {};

}  // namespace platform
