/*
 * Turns records into object graphs and back by walking their field tables at compile time,
 * choosing the form of each member from its C++ type. On the way out, a nested record or list
 * becomes a reference in its parent, and its body is queued on the writer, which hands out the ids
 * and remembers which classes have been described. On the way in, the bytes are first parsed into
 * a document, the root's class is checked, and only then are values bound recursively into a fresh
 * record. One Binder goes through that whole recursion, carrying the remaining budget and the
 * first error.
 */
#pragma once
// Records with a field table in the binary object format (MS-NRBF), both ways.
//
// A record type names its class with `static constexpr std::string_view kTypeName = "...";`.
// Members map to .NET types: integers, bool, float and double to primitives; std::string and NullableText
// to System.String; nested records to classes of our library; std::vector / List to
// System.Collections.Generic.List`1 (its _items array may be longer than _size). A Nullable member
// or element may be null; a plain one reads null as its empty value.
//
// Reading is as tolerant as .NET's: members are found by name in the order the file declares them,
// unknown members are skipped, missing ones keep the record's defaults, and integers of any width
// that fit are accepted.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Expected.h"
#include "platform/serial/Fields.h"
#include "platform/serial/NrbfDocument.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/serial/Nullable.h"

namespace platform {

namespace nrbf_detail {

using namespace nrbf;

// Splits a member type into the type that picks its binary form and whether it may be null:
// Nullable<std::string> gives std::string and true, plain std::string gives itself and false.
template <class T>
struct Strip {
    using type = T;
    static constexpr bool nullable = false;
};
template <class T>
struct Strip<Nullable<T>> {
    using type = T;
    static constexpr bool nullable = true;
};
template <class T>
using Stripped = typename Strip<T>::type;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Matches exact types, so an enum or plain char gives None and does not count as a primitive. The
// kIs... constants below test the stripped type, never the Nullable around it.
template <class T>
constexpr PrimitiveType PrimitiveOf() {
    if constexpr (std::is_same_v<T, bool>)
        return PrimitiveType::Boolean;
    else if constexpr (std::is_same_v<T, int8_t>)
        return PrimitiveType::SByte;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return PrimitiveType::Byte;
    else if constexpr (std::is_same_v<T, int16_t>)
        return PrimitiveType::Int16;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return PrimitiveType::UInt16;
    else if constexpr (std::is_same_v<T, int32_t>)
        return PrimitiveType::Int32;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return PrimitiveType::UInt32;
    else if constexpr (std::is_same_v<T, int64_t>)
        return PrimitiveType::Int64;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return PrimitiveType::UInt64;
    else if constexpr (std::is_same_v<T, float>)
        return PrimitiveType::Single;
    else if constexpr (std::is_same_v<T, double>)
        return PrimitiveType::Double;
    else
        return PrimitiveType::None;
}

template <class T>
constexpr bool kIsPrimitive = PrimitiveOf<T>() != PrimitiveType::None;
template <class T>
constexpr bool kIsString = std::is_same_v<T, std::string>;
template <class T>
constexpr bool kIsRecord = HasFields<T>;
template <class T>
constexpr bool kIsList = IsVector<T>::value;

constexpr const char* kMscorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The default branch answers for Double and for whatever else is passed, so call this only for a
// type that PrimitiveOf maps.
inline const char* SystemName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
            return "System.Boolean";
        case PrimitiveType::SByte:
            return "System.SByte";
        case PrimitiveType::Byte:
            return "System.Byte";
        case PrimitiveType::Int16:
            return "System.Int16";
        case PrimitiveType::UInt16:
            return "System.UInt16";
        case PrimitiveType::Int32:
            return "System.Int32";
        case PrimitiveType::UInt32:
            return "System.UInt32";
        case PrimitiveType::Int64:
            return "System.Int64";
        case PrimitiveType::UInt64:
            return "System.UInt64";
        case PrimitiveType::Single:
            return "System.Single";
        default:
            return "System.Double";
    }
}

// The element's name as a generic argument: "System.Int32, mscorlib, ..." or "UserDataSong, <library>".
template <class E>
std::string QualifiedName(const std::string& library) {
    using T = Stripped<E>;
    // The library name matters only for records; primitives and strings live in mscorlib. Nullable
    // is stripped first, so it leaves no trace in the type name.
    if constexpr (kIsPrimitive<T>)
        return std::string(SystemName(PrimitiveOf<T>())) + ", " + kMscorlib;
    else if constexpr (kIsString<T>)
        return std::string("System.String, ") + kMscorlib;
    else if constexpr (kIsRecord<T>)
        return std::string(T::kTypeName) + ", " + library;
    else
        static_assert(sizeof(T) == 0, "list elements are primitives, strings or records");
}

template <class E>
std::string ListTypeName(const std::string& library) {
    return "System.Collections.Generic.List`1[[" + QualifiedName<E>(library) + "]]";
}

// ---- writing ----

template <class R>
void WriteRecord(NrbfWriter& w, const R& r, int32_t id);
template <class E>
void WriteList(NrbfWriter& w, const std::vector<E>& list, int32_t id);

// The type byte of a member in a class description. A list is a SystemClass because List`1 belongs
// to mscorlib, so unlike a record it is written without a library id.
template <class M>
BinaryType MemberType() {
    using T = Stripped<M>;
    if constexpr (kIsPrimitive<T>)
        return BinaryType::Primitive;
    else if constexpr (kIsString<T>)
        return BinaryType::String;
    else if constexpr (kIsRecord<T>)
        return BinaryType::Class;
    else if constexpr (kIsList<T>)
        return BinaryType::SystemClass;
    else
        static_assert(sizeof(T) == 0, "no binary form for this member type");
}

// Must write exactly the extra data that the byte from MemberType announces: a primitive its type
// code, a record its class name and library id, a list its full class name. A string has none, so
// nothing is written for it; any mismatch would shift everything that follows.
template <class M>
void WriteMemberTypeInfo(NrbfWriter& w) {
    using T = Stripped<M>;
    if constexpr (kIsPrimitive<T>) {
        w.U8(static_cast<uint8_t>(PrimitiveOf<T>()));
    } else if constexpr (kIsRecord<T>) {
        w.Lps(T::kTypeName);
        w.I32(w.LibraryId());
    } else if constexpr (kIsList<T>) {
        w.Lps(ListTypeName<typename T::value_type>(w.options().libraryName));
    }
}

template <class T>
void WritePrimitive(NrbfWriter& w, T v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.U8(v ? 1 : 0);
    } else if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
        // Copying the bytes keeps the exact bit pattern, so NaN and negative zero survive.
        Bits b;
        std::memcpy(&b, &v, sizeof b);
        w.UIntLE(b, sizeof b);
    } else {
        // Going through the unsigned type of the same width stops sign extension: int16_t -1
        // becomes 0xFFFF, not 64 set bits, and is written as two bytes.
        w.UIntLE(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v)), sizeof(T));
    }
}

// A member value: primitives inline, strings inline, objects as a reference written later.
template <class M>
void WriteMemberValue(NrbfWriter& w, const M& m) {
    // Peels off the Nullable and calls itself again with the plain value, so the branches below
    // see only stripped types.
    if constexpr (Strip<M>::nullable) {
        if (m.isNull()) return w.Null();
        return WriteMemberValue(w, m.get());
    } else if constexpr (kIsPrimitive<M>) {
        WritePrimitive(w, m);
    } else if constexpr (kIsString<M>) {
        w.String(m);
    } else if constexpr (kIsRecord<M>) {
        // The id is taken now and the body comes later, because a record cannot stand in the
        // middle of its parent's values. The lambda holds m by reference, so the value being
        // written must stay alive and unmoved until the queue has run.
        const int32_t id = w.NewId();
        w.Reference(id);
        w.Later([&w, &m, id] { WriteRecord(w, m, id); });
    } else if constexpr (kIsList<M>) {
        const int32_t id = w.NewId();
        w.Reference(id);
        w.Later([&w, &m, id] { WriteList(w, m, id); });
    }
}

// Writes one object under an id that its parent has already used in a reference. Values follow in
// declaration order without names, so their order must be the one used in the class description.
template <class R>
void WriteRecord(NrbfWriter& w, const R& r, int32_t id) {
    const std::string name(R::kTypeName);
    const int32_t library = w.LibraryId();  // before the record that names it
    // A nonzero result is the id of an earlier object that already carries this class's layout, so
    // only the two ids are needed. In a list of three records, the first writes the names and
    // types and the other two refer to it.
    if (const int32_t meta = w.ClassMetadataId(name, id)) {
        w.Record(RecordType::ClassWithId);
        w.I32(id);
        w.I32(meta);
    } else {
        w.Record(RecordType::ClassWithMembersAndTypes);
        w.I32(id);
        w.Lps(name);
        // The format wants the member count, then all names, then all type bytes, then all extra
        // type data, and the library id last. That is why the field table is walked separately for
        // each part instead of once per member.
        w.I32(static_cast<int32_t>(FieldCount<R>()));
        ForEachField<R>([&](const auto& f) { w.Lps(f.name); });
        ForEachField<R>([&](const auto& f) {
            w.U8(static_cast<uint8_t>(MemberType<typename std::decay_t<decltype(f)>::Type>()));
        });
        ForEachField<R>(
            [&](const auto& f) { WriteMemberTypeInfo<typename std::decay_t<decltype(f)>::Type>(w); });
        w.I32(library);
    }
    ForEachField<R>([&](const auto& f) { WriteMemberValue(w, r.*(f.member)); });
}

// Writes the array behind a list in one of three forms: packed primitives, strings, or a
// one-dimensional array of class references.
template <class E>
void WriteItems(NrbfWriter& w, const std::vector<E>& list, int32_t id) {
    using T = Stripped<E>;
    const auto length = static_cast<int32_t>(list.size());
    if constexpr (kIsPrimitive<T>) {
        // Packed primitives have no marker between values, so a null could not be told from a
        // number.
        static_assert(!Strip<E>::nullable, "primitive list elements cannot be null");
        w.Record(RecordType::ArraySinglePrimitive);
        w.I32(id);
        w.I32(length);
        w.U8(static_cast<uint8_t>(PrimitiveOf<T>()));
        for (const auto& v : list) WritePrimitive(w, v);
        return;
    } else {
        if constexpr (kIsString<T>) {
            w.Record(RecordType::ArraySingleString);
            w.I32(id);
            w.I32(length);
        } else {
            const int32_t library = w.LibraryId();
            w.Record(RecordType::BinaryArray);
            w.I32(id);
            w.U8(static_cast<uint8_t>(BinaryArrayType::Single));
            // The rank: one dimension, whose length comes next.
            w.I32(1);
            w.I32(length);
            w.U8(static_cast<uint8_t>(BinaryType::Class));
            w.Lps(T::kTypeName);
            w.I32(library);
        }
        // Neighbouring nulls are counted and written as one run before the next present element.
        // For a, null, null, b, null the output is a, a run of 2, b, a run of 1.
        int32_t nulls = 0;
        for (const auto& e : list) {
            if constexpr (Strip<E>::nullable) {
                if (e.isNull()) {
                    ++nulls;
                    continue;
                }
            }
            w.NullRun(nulls);
            nulls = 0;
            // The queued lambda reads through v after this iteration has ended, so v has to refer
            // to the element in the list and not to a temporary copy.
            const T& v = e;
            if constexpr (kIsString<T>) {
                w.String(v);
            } else {
                const int32_t elementId = w.NewId();
                w.Reference(elementId);
                w.Later([&w, &v, elementId] { WriteRecord(w, v, elementId); });
            }
        }
        // Writes the nulls at the end of the list; without this the array would hold fewer entries
        // than the length announced above.
        w.NullRun(nulls);
    }
}

// Writes a List`1 as .NET lays it out, a class with three members, of which only the reference to
// the array is of variable kind. The elements themselves go into the separate array object from
// WriteItems.
template <class E>
void WriteList(NrbfWriter& w, const std::vector<E>& list, int32_t id) {
    const std::string name = ListTypeName<E>(w.options().libraryName);
    if constexpr (kIsRecord<Stripped<E>>) w.LibraryId();  // _items names a class of our library
    if (const int32_t meta = w.ClassMetadataId(name, id)) {
        w.Record(RecordType::ClassWithId);
        w.I32(id);
        w.I32(meta);
    } else {
        using T = Stripped<E>;
        w.Record(RecordType::SystemClassWithMembersAndTypes);
        w.I32(id);
        w.Lps(name);
        w.I32(3);
        w.Lps("_items");
        w.Lps("_size");
        w.Lps("_version");
        // Three type bytes, one for each name above and in the same order. Their extra data
        // follows in that order too; a string array needs none, so the chain below has no branch
        // for it.
        if constexpr (kIsPrimitive<T>)
            w.U8(static_cast<uint8_t>(BinaryType::PrimitiveArray));
        else if constexpr (kIsString<T>)
            w.U8(static_cast<uint8_t>(BinaryType::StringArray));
        else
            w.U8(static_cast<uint8_t>(BinaryType::Class));
        w.U8(static_cast<uint8_t>(BinaryType::Primitive));
        w.U8(static_cast<uint8_t>(BinaryType::Primitive));
        if constexpr (kIsPrimitive<T>) {
            w.U8(static_cast<uint8_t>(PrimitiveOf<T>()));
        } else if constexpr (kIsRecord<T>) {
            // The member is declared as an array of the class, hence the "[]", while the array
            // record in WriteItems names the bare element class.
            w.Lps(std::string(T::kTypeName) + "[]");
            w.I32(w.LibraryId());
        }
        w.U8(static_cast<uint8_t>(PrimitiveType::Int32));
        w.U8(static_cast<uint8_t>(PrimitiveType::Int32));
    }
    // From here on come the three values, in the order of the names. The array is written at its
    // exact length, so _size equals the number of its entries, nulls included.
    const int32_t items = w.NewId();
    w.Reference(items);
    w.Later([&w, &list, items] { WriteItems(w, list, items); });
    w.I32(static_cast<int32_t>(list.size()));  // _size
    w.I32(0);                                  // _version
}

// ---- reading ----

bool TypeNameMatches(std::string_view name, std::string_view want);
// The first generic argument's type name of "X`1[[Name, Library]]", or "".
std::string_view GenericArgument(std::string_view name);
std::string DescribeValue(const Document& doc, const Value& v);

// State shared by all Bind calls of one read. A failure returns false through every level, so
// binding stops at the first problem.
struct Binder {
    const Document& doc;
    // Counts Bind calls still allowed. Objects may be shared, and each reference is bound anew: a
    // chain of 30 lists, each pointing twice to the next, would otherwise take about 2^30 visits
    // while staying within the depth limit.
    size_t budget;
    std::string error;
    // Bounds the recursion, which also ends a graph that refers back to itself. Depth 64 still
    // binds, 65 fails.
    static constexpr int kMaxDepth = 64;

    // Returns false so that callers can fail and return in one statement. Only the first message
    // is kept.
    bool Fail(const std::string& path, const std::string& what, const Value& got) {
        if (error.empty()) error = path + ": expected " + what + ", found " + DescribeValue(doc, got);
        return false;
    }
    bool Spend(const std::string& path) {
        if (budget == 0) {
            if (error.empty()) error = path + ": too many references";
            return false;
        }
        --budget;
        return true;
    }
};

template <class T>
bool Bind(Binder& b, const Value& v, T& out, const std::string& path, int depth);

// Takes either a List`1 object or a bare array. The former is recognised by its _items and _size
// members, not by its class name, and its elements get "._items" in their error paths.
template <class E>
bool BindList(Binder& b, const Value& v, std::vector<E>& out, const std::string& path, int depth) {
    const Object* o = v.kind == Value::Kind::Object ? b.doc.Find(v.id) : nullptr;
    if (!o) return b.Fail(path, "a list", v);
    const Object* items = o;
    size_t size = 0;
    std::string itemsPath = path;
    if (o->kind == Object::Kind::Class) {
        const ClassInfo& info = b.doc.classes[o->classIndex];
        const int itemsAt = info.Find("_items");
        const int sizeAt = info.Find("_size");
        if (itemsAt < 0 || sizeAt < 0) return b.Fail(path, "a list", v);
        const Value& sizeValue = o->values[sizeAt];
        const Value& itemsValue = o->values[itemsAt];
        itemsPath = path + "._items";
        items = itemsValue.kind == Value::Kind::Object ? b.doc.Find(itemsValue.id) : nullptr;
        if (!items || items->kind != Object::Kind::Array) return b.Fail(itemsPath, "an array", itemsValue);
        // The sign is tested before the cast, since a negative size would turn into a huge
        // unsigned one. With four entries in _items, a _size of 3 binds the first three and a
        // _size of 5 is an error.
        if (!sizeValue.isInteger() || sizeValue.AsSigned() < 0 ||
            static_cast<uint64_t>(sizeValue.AsSigned()) > items->values.size())
            return b.Fail(path + "._size", "a size within _items", sizeValue);
        size = static_cast<size_t>(sizeValue.AsSigned());
    } else if (o->kind == Object::Kind::Array) {
        size = o->values.size();
    } else {
        return b.Fail(path, "a list", v);
    }
    // Clearing first makes resize build every element anew; resize alone would keep old elements,
    // whose values would show through where the file lacks a member.
    out.clear();
    out.resize(size);
    for (size_t i = 0; i < size; ++i)
        if (!Bind(b, items->values[i], out[i], itemsPath + "[" + std::to_string(i) + "]", depth + 1))
            return false;
    return true;
}

// Chooses the conversion from T and fills out in place. After a failure, out may be partly filled,
// so the caller must discard it.
template <class T>
bool Bind(Binder& b, const Value& v, T& out, const std::string& path, int depth) {
    // Paid on every call, including the second one made for the value inside a Nullable, which
    // therefore costs two.
    if (!b.Spend(path)) return false;
    if (depth > Binder::kMaxDepth) return b.Fail(path, "a shallower graph", v);
    if constexpr (Strip<T>::nullable) {
        if (v.isNull()) {
            out.reset();
            return true;
        }
        // Same depth, because unwrapping does not go further into the graph.
        return Bind(b, v, out.edit(), path, depth);
    } else if constexpr (std::is_same_v<T, bool>) {
        // Has to come before the integer branch, since bool is an integral type in C++. An integer
        // 0 or 1 is not taken for a Boolean.
        if (v.kind != Value::Kind::Primitive || v.type != PrimitiveType::Boolean)
            return b.Fail(path, "a Boolean", v);
        out = v.bits != 0;
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.isInteger()) return b.Fail(path, SystemName(PrimitiveOf<T>()), v);
        if (v.isSigned()) {
            const int64_t x = v.AsSigned();
            if constexpr (std::is_signed_v<T>) {
                if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
                    return b.Fail(path, std::string(SystemName(PrimitiveOf<T>())) + " in range", v);
            } else {
                // Without the test for x < 0, -1 would become 18446744073709551615 and pass as a
                // valid uint64_t. An Int32 of 200 fits a uint8_t, 300 does not.
                if (x < 0 || static_cast<uint64_t>(x) > std::numeric_limits<T>::max())
                    return b.Fail(path, std::string(SystemName(PrimitiveOf<T>())) + " in range", v);
            }
            out = static_cast<T>(x);
        } else {
            // An unsigned source needs only the upper bound: a UInt32 of 3000000000 is refused for
            // int32_t, whose maximum is 2147483647.
            if (v.bits > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return b.Fail(path, std::string(SystemName(PrimitiveOf<T>())) + " in range", v);
            out = static_cast<T>(v.bits);
        }
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        // Accepts either real width whatever the width of T, but no integers.
        if (v.kind != Value::Kind::Primitive ||
            (v.type != PrimitiveType::Single && v.type != PrimitiveType::Double))
            return b.Fail(path, "a real number", v);
        out = static_cast<T>(v.AsDouble());
        return true;
    } else if constexpr (kIsString<T>) {
        if (v.isNull()) {
            out.clear();
            return true;
        }
        const Object* o = v.kind == Value::Kind::Object ? b.doc.Find(v.id) : nullptr;
        if (!o || o->kind != Object::Kind::String) return b.Fail(path, "a string", v);
        out = o->text;
        return true;
    } else if constexpr (kIsRecord<T>) {
        // Null resets to the record type's own defaults, not to those its parent may have set for
        // this member. A member that is absent altogether keeps the parent's.
        if (v.isNull()) {
            out = T{};
            return true;
        }
        // Only the kind of object is checked here. The class name of a nested record is not
        // compared, so one with other members simply leaves the unmatched fields alone.
        const Object* o = v.kind == Value::Kind::Object ? b.doc.Find(v.id) : nullptr;
        if (!o || o->kind != Object::Kind::Class)
            return b.Fail(path, std::string("an object of ") + std::string(T::kTypeName), v);
        const ClassInfo& info = b.doc.classes[o->classIndex];
        bool ok = true;
        // The walk over the fields cannot be broken off, so after a failure the remaining fields
        // are passed over through ok.
        ForEachField<T>([&](const auto& f) {
            if (!ok) return;
            const int at = info.Find(f.name);
            if (at < 0) return;
            ok = Bind(b, o->values[at], out.*(f.member), path + "." + std::string(f.name), depth + 1);
        });
        return ok;
    } else if constexpr (kIsList<T>) {
        if (v.isNull()) {
            out.clear();
            return true;
        }
        // The depth is handed on unchanged; BindList adds one for the elements.
        return BindList(b, v, out, path, depth);
    } else {
        static_assert(sizeof(T) == 0, "no binary form for this type");
    }
}

// The root's class must be the one asked for.
template <class T>
bool RootMatches(const Document& doc, const Object& root, std::string& found) {
    // Set before any test, because FromNrbf quotes it when the root does not match.
    found = root.kind == Object::Kind::Class    ? doc.classes[root.classIndex].name
            : root.kind == Object::Kind::String ? "System.String"
                                                : "an array";
    if (root.kind != Object::Kind::Class) return false;
    if constexpr (kIsRecord<T>) {
        return TypeNameMatches(found, T::kTypeName);
    } else {
        using E = Stripped<typename T::value_type>;
        if (found.rfind("System.Collections.Generic.List`1[[", 0) != 0) return false;
        // A view into found, which must stay unchanged while arg is in use. The library part after
        // the comma is not compared, so "Game.Song, Lib" matches a kTypeName of "Song" whatever
        // the library is.
        const std::string_view arg = GenericArgument(found);
        if constexpr (kIsRecord<E>)
            return TypeNameMatches(arg, E::kTypeName);
        else if constexpr (kIsString<E>)
            return arg == "System.String";
        else
            return arg == SystemName(PrimitiveOf<E>());
    }
}

}  // namespace nrbf_detail

// The bytes of `root` (a record, or a list of records) as one object graph.
template <class T>
std::string ToNrbf(const T& root, const NrbfWriteOptions& options = {}) {
    NrbfWriter w(options);
    // The header names object 1 as the root, so the root has to take the first id, before anything
    // else asks for one.
    w.Header(1);
    const int32_t id = w.NewId();
    if constexpr (HasFields<T>)
        nrbf_detail::WriteRecord(w, root, id);
    else
        nrbf_detail::WriteList(w, root, id);
    return w.Finish();
}

// Reads an object graph whose root is a `T`. Damage, a cut-off stream or another root type is an error.
template <class T>
Expected<T> FromNrbf(std::string_view bytes, const NrbfLimits& limits = {}) {
    static_assert(HasFields<T> || nrbf_detail::kIsList<T>, "the root is a record or a list");
    auto doc = NrbfReader::Read(bytes, limits);
    if (!doc) return MakeError(doc.error());
    const nrbf::Object* root = doc->Find(doc->rootId);
    std::string found;
    if (!nrbf_detail::RootMatches<T>(*doc, *root, found)) {
        if constexpr (HasFields<T>)
            return MakeError("holds " + found + ", not " + std::string(T::kTypeName));
        else
            return MakeError("holds " + found + ", not the list asked for");
    }
    // The budget grows with the document: 100 values and 20 objects allow 8 * 120 + 1024 = 1984
    // calls. The constant leaves room for small documents with shared objects.
    nrbf_detail::Binder binder{*doc, 8 * (doc->valueCount + doc->objects.size()) + 1024, {}};
    T out{};
    // The root has no parent that refers to it, so a reference is made up here and Bind can treat
    // it like any other value.
    nrbf::Value rootValue;
    rootValue.kind = nrbf::Value::Kind::Object;
    rootValue.id = doc->rootId;
    if (!nrbf_detail::Bind(binder, rootValue, out, "$", 0)) return MakeError(binder.error);
    return out;
}

}  // namespace platform
