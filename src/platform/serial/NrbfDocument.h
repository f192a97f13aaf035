#pragma once
// The binary object format (MS-NRBF) read into a plain graph: class objects with their members,
// strings and arrays, keyed by object id. References stay ids; the typed binding (Nrbf.h) follows
// them. Nothing here trusts the bytes it came from: every id is looked up, never indexed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// One member value or array element.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;  // for Primitive
    int32_t id = 0;                            // Object: the object's id; Decimal: index into texts
    uint64_t bits = 0;                         // Primitive: the value, sign-extended for signed types

    bool isNull() const { return kind == Kind::Null; }
    bool isInteger() const;
    bool isSigned() const;
    int64_t AsSigned() const { return static_cast<int64_t>(bits); }
    double AsDouble() const;  // Single and Double
};

struct ClassInfo {
    std::string name;
    std::vector<std::string> memberNames;
    std::vector<BinaryType> memberTypes;         // Object for every member when the record had no types
    std::vector<PrimitiveType> memberPrimitive;  // for Primitive and PrimitiveArray members
    std::vector<std::string> memberClassName;    // for SystemClass and Class members
    int32_t libraryId = 0;                       // 0 for system classes

    // Index of the member with this name, or -1.
    int Find(std::string_view member) const;
};

struct Object {
    enum class Kind : uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    size_t classIndex = 0;                        // Class: into Document::classes
    std::vector<Value> values;                    // Class: members in the class's order; Array: elements
    std::string text;                             // String
    BinaryType elementType = BinaryType::Object;  // Array
    PrimitiveType elementPrimitive = PrimitiveType::None;  // Array of primitives
    std::string elementClassName;                          // Array of classes
};

struct Document {
    int32_t rootId = 0;
    std::vector<ClassInfo> classes;
    std::unordered_map<int32_t, Object> objects;
    std::unordered_map<int32_t, std::string> libraries;
    std::vector<std::string> texts;  // Decimal values, as written
    size_t valueCount = 0;           // members and elements read

    const Object* Find(int32_t id) const {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : &it->second;
    }
};

}  // namespace nrbf

}  // namespace platform
