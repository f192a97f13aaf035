/*
 * Parses, edits, compares and writes JSON values held in one variant. ParseJsonText feeds the
 * library's parser events to DomBuilder, which grows the tree in place; dump walks it back to text
 * through AppendTo and the Append helpers. Objects are flat lists searched from the front, so
 * members keep insertion order. Const lookups that find nothing return a shared null or empty
 * container, while the first write to a null turns it into an object or array.
 */
#include "platform/serial/Json.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>

namespace platform {

namespace {

// Containers nested deeper than this are refused: parsing stops at the first too-deep level, so
// hostile nesting costs neither stack nor memory. No document the game reads comes near it.
constexpr int kMaxDepth = 64;

// Builds a Json straight from the parser's events, without the library's own document in between.
// Each open container is the last element (or member) of the one below it, and nothing is added to
// a container while one above it is open, so the pointers on the stack stay valid.
class DomBuilder {
public:
    using number_integer_t = int64_t;
    using number_unsigned_t = uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    // Holds a partial tree when parsing fails, so it is used only after success.
    Json root;
    // Tells a depth refusal apart from a syntax error, since both stop the parser with false.
    bool tooDeep = false;

    bool null() { return Put(nullptr); }
    bool boolean(bool b) { return Put(b); }
    bool number_integer(int64_t n) { return Put(n); }
    // The parser reports non-negative integers here and negative ones through number_integer, so 5
    // and -5 are stored as different types. An integer too big for 64 bits arrives as a float.
    bool number_unsigned(uint64_t n) { return Put(n); }
    bool number_float(double d, const std::string&) { return Put(d); }
    bool string(std::string& s) { return Put(std::move(s)); }
    bool binary(binary_t&) { return false; }
    bool start_object(size_t) { return Open(Json::object()); }
    bool start_array(size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Places a value where the parser stands and returns it.
    Json* Place(Json v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        // The innermost open container takes the value.
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            // The const_cast is allowed because parent itself is not const; elements() merely
            // returns a const view of it.
            return &const_cast<Json&>(parent.elements().back());
        }
        // A repeated key keeps its first place and takes the last value.
        if (Json* existing = parent.find(key_)) {
            *existing = std::move(v);
            // Handing back the old slot lets a repeated key's container be filled there:
            // {"a":1,"b":2,"a":[3]} becomes {"a":[3],"b":2}.
            return existing;
        }
        // key_ is left moved-from; the next member's key event sets it again before it is read.
        parent.emplace(std::move(key_), std::move(v));
        return &const_cast<Json&>(parent.items().back().second);
    }
    bool Put(Json v) {
        Place(std::move(v));
        return true;
    }
    bool Open(Json container) {
        // The check runs before the push, so 64 nested containers pass and the 65th is refused.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        // The stack needs the address of the container in its final place, so children land in the
        // tree and not in a temporary.
        stack_.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    // Open containers, outermost first; empty before the root and again once a root container
    // closes.
    std::vector<Json*> stack_;
    std::string key_;
};

void AppendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Read as unsigned, because where char is signed the bytes from 0x80 up would be negative and
    // pass for control characters.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // Plain printable ASCII is copied a run at a time.
        size_t run = i;
        while (run < n && p[run] >= 0x20 && p[run] < 0x80 && p[run] != '"' && p[run] != '\\') ++run;
        if (run > i) {
            out.append(s.data() + i, run - i);
            i = run;
            if (i == n) break;
        }
        const unsigned char c = p[i];
        // For example E2 82 followed by "A": the lead byte asks for three bytes, two are good, so
        // one U+FFFD is written, i moves by two and "A" is read normally. C0, C1 and F5 to FF can
        // never start a sequence and get length 0.
        if (c >= 0x80) {
            // One well-formed sequence is copied; a broken one becomes U+FFFD and its longest
            // well-formed start is skipped, so the byte that broke it is read again.
            size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
            size_t good = len ? 1 : 0;
            for (size_t k = 1; k < len && i + k < n; ++k) {
                const unsigned char b = p[i + k];
                unsigned char lo = 0x80, hi = 0xBF;
                // Only the second byte has narrower limits: after E0 and F0 they exclude overlong
                // forms, after ED the surrogates, and after F4 anything above U+10FFFF.
                if (k == 1) {
                    if (c == 0xE0) lo = 0xA0;
                    if (c == 0xED) hi = 0x9F;
                    if (c == 0xF0) lo = 0x90;
                    if (c == 0xF4) hi = 0x8F;
                }
                if (b < lo || b > hi) break;
                good = k + 1;
            }
            if (len && good == len) {
                out.append(s.data() + i, len);
            } else {
                out.append("\xEF\xBF\xBD");
            }
            // Moves at least one byte even when nothing was good, or the loop would never end.
            i += std::max<size_t>(good, 1);
            continue;
        }
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
}

void AppendNewline(std::string& out, int indent, int level) {
    out.push_back('\n');
    // With indent 2 and level 3 the line starts with six spaces; indent 0 gives line breaks alone.
    out.append(static_cast<size_t>(indent) * static_cast<size_t>(level), ' ');
}

template <class T>
void AppendInteger(std::string& out, T n) {
    // The longest 64-bit integers take 20 characters, sign included. to_chars writes no
    // terminator, so r.ptr marks the end.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

void AppendDouble(std::string& out, double d) {
    // JSON has no spelling for NaN or infinity, so they are written as null and do not read back
    // as numbers.
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    // The library's shortest round-trip form ("0.1", "1.0", "1e+21"), so written files keep
    // the text they always had.
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, end);
}

}  // namespace

// Chooses the type by shape: if each element is a two-element array starting with a string, the
// list becomes an object, so {{"a","b"},{"c","d"}} gives {"a":"b","c":"d"} and not nested arrays.
// An empty list passes the test as well and gives an object.
Json::Json(std::initializer_list<Json> list) {
    const bool isObject = std::all_of(list.begin(), list.end(), [](const Json& e) {
        return e.is_array() && e.size() == 2 && e.elements()[0].is_string();
    });
    if (isObject) {
        Object members;
        members.reserve(list.size());
        for (const Json& e : list) {
            const Array& pair = e.elements();
            const std::string& key = std::get<std::string>(pair[0].value_);
            // A repeated key keeps its first place and takes the last value, as in the parser.
            auto it =
                std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.first == key; });
            if (it != members.end())
                it->second = pair[1];
            else
                members.emplace_back(key, pair[1]);
        }
        value_ = std::move(members);
    } else {
        value_ = Array(list);
    }
}

// One shared instance, so lookups can return a reference even when there is nothing to refer to.
const Json& Json::Null() {
    static const Json null;
    return null;
}

// Adds a missing key at the end. Call it on an object or a null only: emplace leaves other types
// alone, and std::get would then throw. Adding further members may move the list and invalidate
// the returned reference.
Json& Json::operator[](std::string_view key) {
    if (Json* v = find(key)) return *v;
    emplace(std::string(key), Json());
    return std::get<Object>(value_).back().second;
}

// An absent key and a stored null look the same here; find tells them apart.
const Json& Json::operator[](std::string_view key) const {
    const Json* v = find(key);
    return v ? *v : Null();
}

const Json* Json::find(std::string_view key) const {
    const Object* members = std::get_if<Object>(&value_);
    if (!members) return nullptr;
    for (const Member& m : *members)
        if (m.first == key) return &m.second;
    return nullptr;
}

// std::as_const picks the const overload; without it this function would call itself forever.
Json* Json::find(std::string_view key) { return const_cast<Json*>(std::as_const(*this).find(key)); }

bool Json::erase(std::string_view key) {
    Object* members = std::get_if<Object>(&value_);
    if (!members) return false;
    auto it = std::find_if(members->begin(), members->end(), [&](const Member& m) { return m.first == key; });
    if (it == members->end()) return false;
    // Later members shift down and keep their order, so pointers to them no longer hold.
    members->erase(it);
    return true;
}

// Does not look for the key, so callers check with find first to avoid a duplicate. On a value
// that is neither null nor an object, nothing is added.
void Json::emplace(std::string key, Json v) {
    if (is_null()) value_ = Object{};
    if (Object* members = std::get_if<Object>(&value_)) members->emplace_back(std::move(key), std::move(v));
}

const Json::Object& Json::items() const {
    static const Object none;
    const Object* members = std::get_if<Object>(&value_);
    return members ? *members : none;
}

Json& Json::operator[](size_t index) {
    if (is_null()) value_ = Array{};
    Array* list = std::get_if<Array>(&value_);
    if (!list) {
        static thread_local Json scratch;  // indexing a scalar: nothing to change
        // Clears whatever an earlier caller wrote through the returned reference.
        scratch = Json();
        return scratch;
    }
    // Writing past the end grows the list: index 3 on an empty one makes four elements. Growth may
    // invalidate references to earlier elements.
    if (index >= list->size()) list->resize(index + 1);
    return (*list)[index];
}

const Json& Json::operator[](size_t index) const {
    const Array* list = std::get_if<Array>(&value_);
    return list && index < list->size() ? (*list)[index] : Null();
}

void Json::push_back(Json v) {
    if (is_null()) value_ = Array{};
    if (Array* list = std::get_if<Array>(&value_)) list->push_back(std::move(v));
}

const Json::Array& Json::elements() const {
    static const Array none;
    const Array* list = std::get_if<Array>(&value_);
    return list ? *list : none;
}

size_t Json::size() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Array:
            return std::get<Array>(value_).size();
        case Type::Object:
            return std::get<Object>(value_).size();
        default:
            // A scalar counts as one element, so for a string this is not its length.
            return 1;
    }
}

// A negative indent writes everything on one line; otherwise level is the depth of this value, its
// children are indented one level more and the closing bracket returns to level. Empty containers
// stay on one line either way.
void Json::AppendTo(std::string& out, int indent, int level) const {
    switch (type()) {
        case Type::Null:
            out.append("null");
            return;
        case Type::Boolean:
            out.append(std::get<bool>(value_) ? "true" : "false");
            return;
        case Type::Integer:
            AppendInteger(out, std::get<int64_t>(value_));
            return;
        case Type::Unsigned:
            AppendInteger(out, std::get<uint64_t>(value_));
            return;
        case Type::Float:
            AppendDouble(out, std::get<double>(value_));
            return;
        case Type::String:
            AppendEscaped(out, std::get<std::string>(value_));
            return;
        case Type::Array: {
            const Array& list = std::get<Array>(value_);
            if (list.empty()) {
                out.append("[]");
                return;
            }
            out.push_back('[');
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) out.push_back(',');
                if (indent >= 0) AppendNewline(out, indent, level + 1);
                list[i].AppendTo(out, indent, level + 1);
            }
            if (indent >= 0) AppendNewline(out, indent, level);
            out.push_back(']');
            return;
        }
        case Type::Object: {
            const Object& members = std::get<Object>(value_);
            if (members.empty()) {
                out.append("{}");
                return;
            }
            out.push_back('{');
            for (size_t i = 0; i < members.size(); ++i) {
                if (i) out.push_back(',');
                if (indent >= 0) AppendNewline(out, indent, level + 1);
                AppendEscaped(out, members[i].first);
                out.append(indent >= 0 ? ": " : ":");
                members[i].second.AppendTo(out, indent, level + 1);
            }
            if (indent >= 0) AppendNewline(out, indent, level);
            out.push_back('}');
            return;
        }
    }
}

std::string Json::dump(int indent) const {
    std::string out;
    AppendTo(out, indent, 0);
    return out;
}

bool operator==(const Json& a, const Json& b) {
    using T = Json::Type;
    // Numbers compare by value across types, so 1 equals 1.0 and a parsed 5 equals a signed 5.
    if (a.is_number() && b.is_number()) {
        if (a.type() == T::Float || b.type() == T::Float) return a.get<double>() == b.get<double>();
        if (a.type() == T::Unsigned && b.type() == T::Unsigned) return a.get<uint64_t>() == b.get<uint64_t>();
        if (a.type() == T::Integer && b.type() == T::Integer) return a.get<int64_t>() == b.get<int64_t>();
        const Json& s = a.type() == T::Integer ? a : b;
        const Json& u = a.type() == T::Integer ? b : a;
        // A plain == would convert the signed side, making -1 equal to 18446744073709551615;
        // std::cmp_equal keeps them apart.
        return std::cmp_equal(std::get<int64_t>(s.value_), std::get<uint64_t>(u.value_));
    }
    // Types must match here, and objects compare member by member in order, so the same members in
    // another order are not equal.
    return a.value_ == b.value_;
}

void PrintTo(const Json& j, std::ostream* os) { *os << j.dump(); }

Expected<Json> ParseJsonText(std::string_view text) {
    DomBuilder builder;
    bool ok = false;
    try {
        // The strict flag also refuses text left over after the first value.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                       nlohmann::json::input_format_t::json,
                                       /*strict=*/true);
    } catch (const std::exception&) {
        ok = false;
    }
    // Tested before ok, since stopping for depth makes ok false too and the message would be lost.
    if (builder.tooDeep)
        return MakeError("not valid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!ok) return MakeError("not valid JSON");
    return std::move(builder.root);
}

}  // namespace platform
