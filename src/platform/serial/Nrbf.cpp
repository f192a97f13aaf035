/*
 * Matches and takes apart .NET type names for the root check, and words a found value for binding
 * errors.
 */
#include "platform/serial/Nrbf.h"

namespace platform::nrbf_detail {

// With want "Song", both "Game.Song" and "Outer+Song" match, but "MySong" does not, because 'y'
// stands before the tail.
bool TypeNameMatches(std::string_view name, std::string_view want) {
    if (name == want) return true;
    // A namespace or an enclosing class in front of the name.
    if (name.size() <= want.size() || name.substr(name.size() - want.size()) != want) return false;
    const char before = name[name.size() - want.size() - 1];
    return before == '.' || before == '+';
}

// "List`1[[Game.Song, Lib]]" gives "Game.Song". The result is a view into the name passed in, so
// it must not outlive that text.
std::string_view GenericArgument(std::string_view name) {
    const size_t open = name.find("[[");
    if (open == std::string_view::npos) return {};
    std::string_view rest = name.substr(open + 2);
    const size_t end = rest.find_first_of(",]");
    return end == std::string_view::npos ? std::string_view{} : rest.substr(0, end);
}

// Follows a reference one step to tell a string, an array or a named class apart; an id without an
// object still gets a text.
std::string DescribeValue(const Document& doc, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Primitive:
            return "a primitive of type " + std::to_string(static_cast<int>(v.type));
        case Value::Kind::Object: {
            const Object* o = doc.Find(v.id);
            if (!o) return "a reference to missing object " + std::to_string(v.id);
            if (o->kind == Object::Kind::String) return "a string";
            if (o->kind == Object::Kind::Array) return "an array";
            return "an object of " + doc.classes[o->classIndex].name;
        }
    }
    return "?";
}

}  // namespace platform::nrbf_detail
