/*
 * Implements a tagged value and the rules for reading, converting, blending and parsing it. Bool,
 * Int, Int64 and Enum share the integer storage, while Float and the vector types share four
 * floats, so the type tag decides which storage is meaningful. Conversion works within two
 * families, numbers and vectors; other types convert only to themselves. Scaled and Add together
 * form a weighted sum. ParsePropertyValue reads text and sends numbers through ConvertTo, so
 * parsed and assigned numbers round and saturate alike.
 */
#include "platform/core/PropertyValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

std::string_view PropertyTypeName(PropertyType type) {
    switch (type) {
        case PropertyType::None:
            return "none";
        case PropertyType::Bool:
            return "bool";
        case PropertyType::Int:
            return "int";
        case PropertyType::Int64:
            return "int64";
        case PropertyType::Enum:
            return "enum";
        case PropertyType::Float:
            return "float";
        case PropertyType::Vec2:
            return "Vec2";
        case PropertyType::Vec3:
            return "Vec3";
        case PropertyType::Color:
            return "Color";
        case PropertyType::Text:
            return "text";
        case PropertyType::Object:
            return "object";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new type is missing above.
    return "?";
}

namespace {

// Bool and Enum belong here because their factories store into i_ as well.
bool IsInteger(PropertyType t) {
    return t == PropertyType::Bool || t == PropertyType::Int || t == PropertyType::Int64 ||
           t == PropertyType::Enum;
}
bool IsNumber(PropertyType t) { return IsInteger(t) || t == PropertyType::Float; }
bool IsVector(PropertyType t) {
    return t == PropertyType::Vec2 || t == PropertyType::Vec3 || t == PropertyType::Color;
}
// Meaningful for vector types only; everything that is not Vec2 or Vec3 falls through to 4.
int Components(PropertyType t) { return t == PropertyType::Vec2 ? 2 : t == PropertyType::Vec3 ? 3 : 4; }

// Floats become integers rounded to nearest, halves to even; out-of-range values saturate.
int64_t RoundToInt64(double v) {
    if (std::isnan(v)) return 0;
    // nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives
    // 4.
    const double r = std::nearbyint(v);
    // This bound is 2^63, one past the largest int64_t, because a double cannot hold the maximum
    // itself. Casting such a value would be undefined, so the limits are tested before the cast.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}
// Clamps instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int32_t SaturateInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
// Cuts towards zero, unlike RoundToInt64: 2.9 gives 2 and -2.9 gives -2. Scaled uses this form,
// while the As readers round.
int32_t TruncateInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
int64_t TruncateInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// strtod needs a terminated string; numbers are short, so a stack copy does (no allocation).
bool ParseDouble(std::string_view s, double& out) {
    s = Trim(s);
    char buf[64];
    // At most 63 characters fit, leaving one for the terminator; longer text is refused rather
    // than cut.
    if (s.empty() || s.size() >= sizeof buf) return false;
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(buf, &end);
    // Parsing must consume the whole copy, so "1.5x" fails. ERANGE rejects magnitudes a double
    // cannot hold, such as 1e999.
    if (end != buf + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

// Whole numbers exactly, so 64-bit masks keep every bit.
bool ParseInteger(std::string_view s, int64_t& out) {
    // Going through a double would lose bits above 2^53: 9007199254740993 would come back as
    // 9007199254740992.
    s = Trim(s);
    char buf[32];
    if (s.empty() || s.size() >= sizeof buf) return false;
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(buf, &end, 10);
    // "3.7" stops at the point and fails here, as does a number beyond 64 bits; ParsePropertyValue
    // then retries both as a double.
    if (end != buf + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

PropertyValue PropertyValue::Bool(bool v) {
    PropertyValue p;
    p.type_ = PropertyType::Bool;
    // Stored as exactly 0 or 1, since operator== compares the integers.
    p.i_ = v ? 1 : 0;
    return p;
}
PropertyValue PropertyValue::Int(int32_t v) {
    PropertyValue p;
    p.type_ = PropertyType::Int;
    p.i_ = v;
    return p;
}
PropertyValue PropertyValue::Int64(int64_t v) {
    PropertyValue p;
    p.type_ = PropertyType::Int64;
    p.i_ = v;
    return p;
}
PropertyValue PropertyValue::Enum(int32_t v) {
    PropertyValue p;
    p.type_ = PropertyType::Enum;
    p.i_ = v;
    return p;
}
PropertyValue PropertyValue::Float(float v) {
    PropertyValue p;
    p.type_ = PropertyType::Float;
    p.f_[0] = v;
    return p;
}
PropertyValue PropertyValue::Vector2(platform::Vec2 v) {
    PropertyValue p;
    p.type_ = PropertyType::Vec2;
    // The other two floats keep their defaults, so readers must check the type before using them.
    p.f_[0] = v.x;
    p.f_[1] = v.y;
    return p;
}
PropertyValue PropertyValue::Vector3(platform::Vec3 v) {
    PropertyValue p;
    p.type_ = PropertyType::Vec3;
    p.f_[0] = v.x;
    p.f_[1] = v.y;
    p.f_[2] = v.z;
    return p;
}
PropertyValue PropertyValue::Colour(platform::Color v) {
    PropertyValue p;
    p.type_ = PropertyType::Color;
    p.f_[0] = v.r;
    p.f_[1] = v.g;
    p.f_[2] = v.b;
    p.f_[3] = v.a;
    return p;
}
PropertyValue PropertyValue::Text(std::string_view v) {
    PropertyValue p;
    p.type_ = PropertyType::Text;
    p.text_ = v;
    return p;
}
PropertyValue PropertyValue::Object(ObjectRef v) {
    PropertyValue p;
    p.type_ = PropertyType::Object;
    p.ref_ = std::move(v);
    return p;
}
// Sets only the tag and leaves the storage as default-constructed.
PropertyValue PropertyValue::Zero(PropertyType type) {
    PropertyValue p;
    p.type_ = type;
    return p;
}

bool PropertyValue::AsBool() const {
    if (IsInteger(type_)) return i_ != 0;
    // Any non-zero float is true, so 0.4 reads as true here although AsInt rounds it to 0. Text
    // reads as false whatever it says.
    if (type_ == PropertyType::Float) return f_[0] != 0;
    if (type_ == PropertyType::Object) return static_cast<bool>(ref_);
    return false;
}
int32_t PropertyValue::AsInt() const {
    if (IsInteger(type_)) return SaturateInt32(i_);
    // Rounding goes through 64 bits first, so a float such as 3e9 saturates instead of overflowing
    // the cast.
    if (type_ == PropertyType::Float) return SaturateInt32(RoundToInt64(f_[0]));
    return 0;
}
int64_t PropertyValue::AsInt64() const {
    if (IsInteger(type_)) return i_;
    if (type_ == PropertyType::Float) return RoundToInt64(f_[0]);
    return 0;
}
float PropertyValue::AsFloat() const {
    // A float holds 24 significant bits, so larger integers may be rounded: 16777217 becomes
    // 16777216.
    if (IsInteger(type_)) return static_cast<float>(i_);
    if (type_ == PropertyType::Float) return f_[0];
    return 0;
}
platform::Vec2 PropertyValue::AsVec2() const {
    return IsVector(type_) ? platform::Vec2{f_[0], f_[1]} : platform::Vec2{};
}
platform::Vec3 PropertyValue::AsVec3() const {
    // A Vec2 source gets an explicit z of 0, and a Color source loses its alpha.
    return IsVector(type_) ? platform::Vec3{f_[0], f_[1], type_ == PropertyType::Vec2 ? 0.0f : f_[2]}
                           : platform::Vec3{};
}
platform::Color PropertyValue::AsColor() const {
    if (type_ == PropertyType::Color) return {f_[0], f_[1], f_[2], f_[3]};
    // Vectors carry no alpha, so they become opaque colours. Values outside the vector family give
    // transparent black instead.
    if (type_ == PropertyType::Vec3) return {f_[0], f_[1], f_[2], 1};
    if (type_ == PropertyType::Vec2) return {f_[0], f_[1], 0, 1};
    return platform::Color::clear();
}

// On failure `out` is left untouched, so a caller can preset a fallback.
bool PropertyValue::ConvertTo(PropertyType type, PropertyValue& out) const {
    // This shortcut is the only way through for Text, Object and None, which belong to neither
    // family below.
    if (type == type_) {
        out = *this;
        return true;
    }
    // Any number converts to any other: Float 2.5 to Int gives 2, and Int64 3000000000 to Enum
    // saturates at 2147483647. The default case only completes the switch, as the test has already
    // limited the target.
    if (IsNumber(type_) && IsNumber(type)) {
        switch (type) {
            case PropertyType::Bool:
                out = Bool(AsBool());
                return true;
            case PropertyType::Int:
                out = Int(AsInt());
                return true;
            case PropertyType::Int64:
                out = Int64(AsInt64());
                return true;
            case PropertyType::Enum:
                out = Enum(AsInt());
                return true;
            case PropertyType::Float:
                out = Float(AsFloat());
                return true;
            default:
                return false;
        }
    }
    // Narrowing drops components and widening fills them in as the As readers do. A plain number
    // does not become a vector here, though ParsePropertyValue does spread a single number.
    if (IsVector(type_) && IsVector(type)) {
        switch (type) {
            case PropertyType::Vec2:
                out = Vector2(AsVec2());
                return true;
            case PropertyType::Vec3:
                out = Vector3(AsVec3());
                return true;
            case PropertyType::Color:
                out = Colour(AsColor());
                return true;
            default:
                return false;
        }
    }
    return false;
}

// Bool and Enum are left out although they are stored as integers: half of an enum value would
// name some unrelated enumerator.
bool PropertyValue::IsBlendable() const {
    return type_ == PropertyType::Int || type_ == PropertyType::Int64 || type_ == PropertyType::Float ||
           IsVector(type_);
}

PropertyValue PropertyValue::Scaled(float weight) const {
    PropertyValue p = *this;
    switch (type_) {
        case PropertyType::Int:
            // A double holds every 32-bit integer exactly. The result is cut per contribution, so
            // 7 at weight 0.5 gives 3, and two such halves add up to 6.
            p.i_ = TruncateInt32(static_cast<double>(i_) * weight);
            break;
        case PropertyType::Int64:
            p.i_ = TruncateInt64(static_cast<double>(i_) * weight);
            break;
        case PropertyType::Float:
        case PropertyType::Vec2:
        case PropertyType::Vec3:
        case PropertyType::Color:
            // All four floats are scaled whatever the type, which includes the alpha of a colour.
            for (float& f : p.f_) f *= weight;
            break;
        // Types that cannot blend come back unchanged, whatever the weight.
        default:
            break;
    }
    return p;
}

void PropertyValue::Add(const PropertyValue& o) {
    // Mismatched types are skipped without conversion, so contributions must first be brought to
    // the type of the running sum.
    if (o.type_ != type_ || !IsBlendable()) return;
    // The sum is formed in 64 bits and then clamped: 2000000000 plus 2000000000 gives 2147483647.
    if (type_ == PropertyType::Int)
        i_ = SaturateInt32(i_ + o.i_);
    else if (type_ == PropertyType::Int64)
        i_ += o.i_;
    else
        for (int k = 0; k < 4; ++k) f_[k] += o.f_[k];
}

bool PropertyValue::operator==(const PropertyValue& o) const {
    // No conversion takes place, so Int 1 and Float 1 are different.
    if (type_ != o.type_) return false;
    if (IsInteger(type_)) return i_ == o.i_;
    if (type_ == PropertyType::Text) return text_ == o.text_;
    if (type_ == PropertyType::Object) return ref_ == o.ref_;
    // The comparison is exact, so a value holding NaN does not equal even itself.
    for (int k = 0; k < 4; ++k)
        if (f_[k] != o.f_[k]) return false;
    return true;
}

// Returns false for text that does not fit the type, and writes `out` only on success.
bool ParsePropertyValue(std::string_view text, PropertyType type, PropertyValue& out) {
    switch (type) {
        case PropertyType::Text:
            // Taken verbatim: surrounding blanks are kept and empty text is valid.
            out = PropertyValue::Text(text);
            return true;
        case PropertyType::None:
        case PropertyType::Object:
            return false;
        case PropertyType::Int64:
        case PropertyType::Int:
        case PropertyType::Enum: {
            int64_t whole = 0;
            // Whole numbers take the exact path first. Conversion then narrows with saturation, so
            // "3000000000" as Int gives 2147483647.
            if (ParseInteger(text, whole)) return PropertyValue::Int64(whole).ConvertTo(type, out);
            // Handles forms strtoll refuses: "2.5" rounds to 2, "1e3" gives 1000, and integers
            // beyond 64 bits saturate.
            double d = 0;
            if (!ParseDouble(text, d)) return false;
            return PropertyValue::Int64(RoundToInt64(d)).ConvertTo(type, out);
        }
        case PropertyType::Bool:
        case PropertyType::Float: {
            // Only these lower-case words are recognised; "TRUE" goes on to the number parser and
            // fails. Numbers work too, so "0.5" is true.
            if (type == PropertyType::Bool && (Trim(text) == "true" || Trim(text) == "false")) {
                out = PropertyValue::Bool(Trim(text) == "true");
                return true;
            }
            double d = 0;
            if (!ParseDouble(text, d)) return false;
            return PropertyValue::Float(static_cast<float>(d)).ConvertTo(type, out);
        }
        case PropertyType::Vec2:
        case PropertyType::Vec3:
        case PropertyType::Color: {
            // The preset values stand in for omitted trailing components: "1,0,0" as a Color is
            // opaque red, and "3,4" as a Vec3 has z = 0.
            float c[4] = {0, 0, 0, 1};
            int n = 0;
            while (true) {
                const size_t comma = text.find(',');
                // Tested before the write below, so a fifth component is refused instead of
                // running past the array.
                if (n == 4) return false;
                double d = 0;
                // Without a comma, substr takes all that remains. A trailing comma leaves an empty
                // part, which ParseDouble rejects, so "1,2," fails.
                if (!ParseDouble(text.substr(0, comma), d)) return false;
                c[n++] = static_cast<float>(d);
                if (comma == std::string_view::npos) break;
                text.remove_prefix(comma + 1);
            }
            // Besides a single number, Vec2 needs exactly two components, Vec3 takes two or three,
            // and Color takes three or four.
            const int need = Components(type);
            if (n == 1) {
                // One number fills every component: "0.5" as a Color sets alpha to 0.5 as well,
                // replacing the preset 1.
                for (int k = 1; k < need; ++k) c[k] = c[0];
            } else if (n < need - (type == PropertyType::Color || type == PropertyType::Vec3 ? 1 : 0) ||
                       n > need) {
                return false;
            }
            if (type == PropertyType::Vec2) out = PropertyValue::Vector2({c[0], c[1]});
            if (type == PropertyType::Vec3) out = PropertyValue::Vector3({c[0], c[1], c[2]});
            if (type == PropertyType::Color) out = PropertyValue::Colour({c[0], c[1], c[2], c[3]});
            return true;
        }
    }
    return false;
}

}  // namespace platform
