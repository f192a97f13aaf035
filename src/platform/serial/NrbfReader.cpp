/*
 * Parses a serialized object stream in one forward pass and yields either a filled Document or an
 * error. Run checks the header, then hands top-level records to methods that recurse into each
 * other for nested members and elements. They share one cursor, so each must consume exactly the
 * bytes of its record or what follows is misread. Failure travels as a false return up to Run,
 * with the first message and its position kept aside. Limits on values, objects, classes, members
 * and depth are applied while reading, so oversized input stops early.
 */
#include "platform/serial/NrbfReader.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/core/Utf8.h"

namespace platform {

using namespace nrbf;

namespace {

// 4 is a gap in PrimitiveType, and 17 and 18 (Null and String) have no case in Primitive, so none
// of the three may pass.
bool ValidPrimitive(uint8_t p) { return p >= 1 && p <= 16 && p != 4; }

// Fewest bytes one value of the type takes; lengths are checked against it before allocating.
size_t MinSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 1;  // Boolean, Byte, SByte, Char (1-4), Decimal (length-prefixed)
    }
}

// Single use: Run moves the document out at the end. The input and the limits are borrowed, so
// both must outlive the parser.
class Parser {
public:
    Parser(std::string_view bytes, const NrbfLimits& limits) : in_(bytes), limits_(limits) {}

    // The header must come first, and only MessageEnd ends the loop normally; input that runs out
    // before it is an error.
    Expected<Document> Run() {
        uint8_t type;
        if (!U8(type)) return Fail();
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            return MakeError("not a binary object stream (no header record)");
        int32_t headerId, major, minor;
        if (!I32(doc_.rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return Fail();
        if (major != 1 || minor != 0) return MakeError("unsupported stream version " + std::to_string(major));
        for (;;) {
            if (!U8(type)) return Fail();
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (!TopLevelRecord(static_cast<RecordType>(type))) return Fail();
        }
        // Checked after the loop because the root may be registered at any point in the stream.
        // Other references are not checked here, so a dangling id can remain in the document.
        if (!doc_.Find(doc_.rootId))
            return MakeError("the root object " + std::to_string(doc_.rootId) + " is missing");
        return std::move(doc_);
    }

private:
    Error Fail() {
        return MakeError((error_.empty() ? std::string("damaged stream") : error_) + " at byte " +
                         std::to_string(errorAt_));
    }
    // Keeps the first failure only and returns false, so callers can pass the result straight up.
    // The position is the cursor at that moment, which may already be past the offending byte.
    bool Bad(const std::string& what) {
        if (error_.empty()) {
            error_ = what;
            errorAt_ = pos_;
        }
        return false;
    }
    size_t Left() const { return in_.size() - pos_; }

    // The length is tested before copying and a failed read leaves pos_ alone, so pos_ never
    // passes the end and the subtraction in Left cannot wrap.
    bool Raw(void* out, size_t n) {
        if (Left() < n) return Bad("unexpected end of data");
        std::memcpy(out, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool U8(uint8_t& v) { return Raw(&v, 1); }
    bool I32(int32_t& v) {
        uint8_t b[4];
        if (!Raw(b, 4)) return false;
        v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                 uint32_t(b[3]) << 24);
        return true;
    }
    // n must be at most 8, the size of the buffer. The first byte is the lowest: 34 12 (hex) gives
    // 0x1234. Bits above the n bytes are zero in v, which unsigned types and Single rely on.
    bool UIntLE(uint64_t& v, size_t n) {
        uint8_t b[8];
        if (!Raw(b, n)) return false;
        v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(b[i]) << (8 * i);
        return true;
    }
    bool Count(int32_t& v, const char* what) {
        if (!I32(v)) return false;
        if (v < 0) return Bad(std::string("negative ") + what);
        return true;
    }

    // A length-prefixed string: 7 bits of length per byte, at most 5 bytes, then UTF-8.
    bool Lps(std::string& out) {
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b;
            if (!U8(b)) return false;
            // Four bytes have supplied 28 bits, so the fifth may add only 3 more to stay within
            // 31. The mask also covers the continuation bit, so the loop cannot reach a sixth
            // byte.
            if (i == 4 && (b & 0xF8)) return Bad("string length out of range");
            // Low group first: AC 02 (hex) gives 0x2C + (2 << 7) = 44 + 256 = 300.
            length |= uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (length > std::numeric_limits<int32_t>::max()) return Bad("string length out of range");
        // Tested before assign, so a false length neither reads outside the input nor allocates
        // for it. The bytes are copied as they are; their encoding is not checked.
        if (length > Left()) return Bad("string runs past the end");
        out.assign(in_.data() + pos_, length);
        pos_ += length;
        return true;
    }

    bool Primitive(PrimitiveType t, Value& v) {
        v.kind = Value::Kind::Primitive;
        v.type = t;
        uint64_t raw = 0;
        switch (t) {
            case PrimitiveType::Boolean:
            case PrimitiveType::Byte:
                if (!UIntLE(raw, 1)) return false;
                v.bits = raw;
                return true;
            case PrimitiveType::SByte:
                if (!UIntLE(raw, 1)) return false;
                // Narrowing to the signed type first makes the widening copy the sign: byte FE
                // becomes -2, stored as 0xFFFFFFFFFFFFFFFE, which AsSigned returns as -2. Without
                // it the value would read as 254.
                v.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(raw)));
                return true;
            case PrimitiveType::Int16:
                if (!UIntLE(raw, 2)) return false;
                v.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(raw)));
                return true;
            case PrimitiveType::UInt16:
                return UIntLE(v.bits, 2);
            case PrimitiveType::Int32:
                if (!UIntLE(raw, 4)) return false;
                v.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(raw)));
                return true;
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                return UIntLE(v.bits, 4);
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                return UIntLE(v.bits, 8);
            case PrimitiveType::Char: {
                // One UTF-8 encoded character.
                uint8_t lead;
                if (!U8(lead)) return false;
                std::string bytes(1, static_cast<char>(lead));
                // The lead byte decides how many more to take. The collected bytes are then
                // decoded, so bits receives the code point, not the UTF-8 bytes.
                const size_t length = Utf8::LengthFromLead(lead);
                if (length == 0) return Bad("bad character");
                for (size_t i = 1; i < length; ++i) {
                    uint8_t b;
                    if (!U8(b)) return false;
                    bytes += static_cast<char>(b);
                }
                size_t pos = 0;
                char32_t cp;
                if (!Utf8::Next(bytes, pos, cp)) return Bad("bad character");
                v.bits = cp;
                return true;
            }
            case PrimitiveType::Decimal: {
                std::string text;
                if (!Lps(text)) return false;
                // The index is taken before the push, so the first decimal gets 0. id holds an
                // index here and not an object id; kind and type tell the two apart.
                v.id = static_cast<int32_t>(doc_.texts.size());
                doc_.texts.push_back(std::move(text));
                return true;
            }
            default:
                return Bad("bad primitive type " + std::to_string(static_cast<int>(t)));
        }
    }

    bool NoteValue() {
        if (++doc_.valueCount > limits_.maxValues) return Bad("too many values");
        return true;
    }

    // Called after an object's contents have been read, so nested objects enter the map before the
    // one that holds them, and obj stays a local that nested reads cannot disturb.
    bool Register(int32_t id, Object obj) {
        if (doc_.objects.size() >= limits_.maxObjects) return Bad("too many objects");
        if (!doc_.objects.emplace(id, std::move(obj)).second)
            return Bad("object id " + std::to_string(id) + " used twice");
        return true;
    }

    bool TopLevelRecord(RecordType type) {
        switch (type) {
            case RecordType::BinaryLibrary:
                return Library();
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                Value ignored;
                return ObjectRecord(type, ignored, 0);
            }
            default:
                return Bad("unexpected record type " + std::to_string(static_cast<int>(type)));
        }
    }

    bool Library() {
        int32_t id;
        std::string name;
        if (!I32(id) || !Lps(name)) return false;
        if (doc_.libraries.size() >= limits_.maxObjects) return Bad("too many libraries");
        if (!doc_.libraries.emplace(id, std::move(name)).second) return Bad("library id used twice");
        return true;
    }

    // A member value or array element. `nullRun` (arrays only) receives the count of a null run.
    bool ValueRecord(Value& v, int depth, int32_t* nullRun) {
        uint8_t raw;
        for (;;) {
            if (!U8(raw)) return false;
            if (raw != static_cast<uint8_t>(RecordType::BinaryLibrary)) break;
            if (!Library()) return false;  // a library may come right before the record that needs it
        }
        const auto type = static_cast<RecordType>(raw);
        v = Value{};
        switch (type) {
            case RecordType::ObjectNull:
                return true;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                if (!nullRun) return Bad("null run outside an array");
                int32_t n;
                if (type == RecordType::ObjectNullMultiple256) {
                    uint8_t b;
                    if (!U8(b)) return false;
                    n = b;
                } else if (!Count(n, "null count")) {
                    return false;
                }
                // The array loop takes a run of 0 to mean an ordinary element, so a zero count
                // must not get through.
                if (n < 1) return Bad("empty null run");
                *nullRun = n;
                return true;
            }
            case RecordType::MemberReference: {
                v.kind = Value::Kind::Object;
                // The target need not exist yet: ids may point forward, or back to an object still
                // being read, which is how cycles are expressed.
                return I32(v.id);
            }
            case RecordType::MemberPrimitiveTyped: {
                uint8_t p;
                if (!U8(p)) return false;
                if (!ValidPrimitive(p)) return Bad("bad primitive type " + std::to_string(p));
                return Primitive(static_cast<PrimitiveType>(p), v);
            }
            default:
                // Nested records recurse on the call stack, and this bounds it. Top-level objects
                // have depth 0, so with maxDepth 2 a record inside a record inside a top-level one
                // is accepted and the next level is refused.
                if (depth + 1 > limits_.maxDepth) return Bad("records nested too deep");
                return ObjectRecord(type, v, depth + 1);
        }
    }

    bool ObjectRecord(RecordType type, Value& v, int depth) {
        switch (type) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return ClassRecord(type, v, depth);
            case RecordType::BinaryObjectString: {
                int32_t id;
                Object obj;
                obj.kind = Object::Kind::String;
                if (!I32(id) || !Lps(obj.text)) return false;
                v.kind = Value::Kind::Object;
                v.id = id;
                return Register(id, std::move(obj));
            }
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return ArrayRecord(type, v, depth);
            default:
                return Bad("unexpected record type " + std::to_string(static_cast<int>(type)));
        }
    }

    // Some types carry extra data after the type byte: a primitive code, a class name, or a class
    // name and library id. The others add no bytes, so nothing is read for them.
    bool TypeInfo(BinaryType t, PrimitiveType& prim, std::string& className) {
        switch (t) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                uint8_t p;
                if (!U8(p)) return false;
                if (!ValidPrimitive(p)) return Bad("bad primitive type " + std::to_string(p));
                prim = static_cast<PrimitiveType>(p);
                return true;
            }
            case BinaryType::SystemClass:
                return Lps(className);
            case BinaryType::Class: {
                int32_t lib;
                if (!Lps(className) || !I32(lib)) return false;
                // Libraries must be declared before use; there is no later pass that would resolve
                // the id.
                if (!doc_.libraries.count(lib)) return Bad("unknown library " + std::to_string(lib));
                return true;
            }
            default:
                return true;
        }
    }

    bool ClassRecord(RecordType type, Value& v, int depth) {
        int32_t id;
        if (!I32(id)) return false;
        size_t classIndex;
        // Reuses the layout of an earlier object that brought its own description. Only such
        // objects are in classOfObject_, so metadataId cannot name one that was itself a
        // ClassWithId.
        if (type == RecordType::ClassWithId) {
            int32_t metadataId;
            if (!I32(metadataId)) return false;
            auto it = classOfObject_.find(metadataId);
            if (it == classOfObject_.end())
                return Bad("unknown class metadata " + std::to_string(metadataId));
            classIndex = it->second;
        } else {
            if (doc_.classes.size() >= limits_.maxClasses) return Bad("too many classes");
            ClassInfo info;
            int32_t count;
            if (!Lps(info.name) || !Count(count, "member count")) return false;
            // Every name needs at least its length byte, so a count above the bytes left must be
            // false. Testing first keeps the four tables below from being sized by it.
            if (static_cast<size_t>(count) > limits_.maxMembers || static_cast<size_t>(count) > Left())
                return Bad("member count out of range");
            info.memberNames.resize(count);
            for (auto& name : info.memberNames)
                if (!Lps(name)) return false;
            // Stays in force for records without types: every member is then read as a full record
            // by ValueRecord, and primitives arrive as MemberPrimitiveTyped.
            info.memberTypes.assign(count, BinaryType::Object);
            info.memberPrimitive.assign(count, PrimitiveType::None);
            info.memberClassName.assign(count, std::string());
            const bool typed = type == RecordType::SystemClassWithMembersAndTypes ||
                               type == RecordType::ClassWithMembersAndTypes;
            if (typed) {
                for (auto& t : info.memberTypes) {
                    uint8_t b;
                    if (!U8(b)) return false;
                    if (b > 7) return Bad("bad member type " + std::to_string(b));
                    t = static_cast<BinaryType>(b);
                }
                // A second pass, because all type bytes come first and their extra data follows in
                // the same order.
                for (int32_t i = 0; i < count; ++i)
                    if (!TypeInfo(info.memberTypes[i], info.memberPrimitive[i], info.memberClassName[i]))
                        return false;
            }
            if (type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers) {
                if (!I32(info.libraryId)) return false;
                if (!doc_.libraries.count(info.libraryId))
                    return Bad("unknown library " + std::to_string(info.libraryId));
            }
            classIndex = doc_.classes.size();
            doc_.classes.push_back(std::move(info));
            // Entered before the members are read, so a nested object can reuse this class while
            // the outer one is unfinished, as in a linked list whose first node contains the
            // second.
            classOfObject_[id] = classIndex;
        }
        Object obj;
        obj.kind = Object::Kind::Class;
        obj.classIndex = classIndex;
        const size_t members = doc_.classes[classIndex].memberTypes.size();
        obj.values.resize(members);
        for (size_t i = 0; i < members; ++i) {
            if (!NoteValue()) return false;
            // Copied: reading nested records may add classes and move the vector.
            const BinaryType mt = doc_.classes[classIndex].memberTypes[i];
            if (mt == BinaryType::Primitive) {
                if (!Primitive(doc_.classes[classIndex].memberPrimitive[i], obj.values[i])) return false;
            } else if (!ValueRecord(obj.values[i], depth, nullptr)) {
                return false;
            }
        }
        v.kind = Value::Kind::Object;
        v.id = id;
        return Register(id, std::move(obj));
    }

    bool ArrayRecord(RecordType type, Value& v, int depth) {
        int32_t id;
        if (!I32(id)) return false;
        Object obj;
        obj.kind = Object::Kind::Array;
        uint64_t length = 0;
        switch (type) {
            case RecordType::ArraySinglePrimitive: {
                int32_t n;
                uint8_t p;
                if (!Count(n, "array length") || !U8(p)) return false;
                if (!ValidPrimitive(p)) return Bad("bad primitive type " + std::to_string(p));
                length = static_cast<uint64_t>(n);
                obj.elementType = BinaryType::PrimitiveArray;
                obj.elementPrimitive = static_cast<PrimitiveType>(p);
                break;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                int32_t n;
                if (!Count(n, "array length")) return false;
                length = static_cast<uint64_t>(n);
                obj.elementType =
                    type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
                break;
            }
            default: {  // BinaryArray
                uint8_t arrayType;
                int32_t rank;
                if (!U8(arrayType) || !I32(rank)) return false;
                if (arrayType > 5) return Bad("bad array type");
                if (rank < 1 || rank > 32) return Bad("bad array rank");
                length = 1;
                // Dimensions are flattened into one element count, 3 by 4 giving 12, and the
                // separate lengths are not kept. The limit is tested at each step because a
                // product of up to 32 lengths could wrap 64 bits; three of 2,000,000,000 would be
                // enough.
                for (int32_t r = 0; r < rank; ++r) {
                    int32_t n;
                    if (!Count(n, "array length")) return false;
                    length *= static_cast<uint64_t>(n);
                    if (length > limits_.maxValues) return Bad("array too large");
                }
                const auto at = static_cast<BinaryArrayType>(arrayType);
                if (at == BinaryArrayType::SingleOffset || at == BinaryArrayType::JaggedOffset ||
                    at == BinaryArrayType::RectangularOffset) {
                    // Lower bounds are read to keep the cursor in step and then dropped; elements
                    // are stored from index 0.
                    for (int32_t r = 0; r < rank; ++r) {
                        int32_t lower;
                        if (!I32(lower)) return false;
                    }
                }
                uint8_t et;
                if (!U8(et)) return false;
                if (et > 7) return Bad("bad element type");
                obj.elementType = static_cast<BinaryType>(et);
                if (!TypeInfo(obj.elementType, obj.elementPrimitive, obj.elementClassName)) return false;
                if (obj.elementType == BinaryType::Primitive) obj.elementType = BinaryType::PrimitiveArray;
                break;
            }
        }
        // valueCount never exceeds maxValues here, since each place that raises it fails past the
        // limit, so the subtraction cannot wrap.
        if (length > limits_.maxValues - doc_.valueCount) return Bad("array too large");
        if (obj.elementType == BinaryType::PrimitiveArray) {
            // Dividing avoids an overflowing product: with 100 bytes left, Int64 allows 100 / 8 =
            // 12 elements. It precedes resize, so the allocation is backed by real input.
            if (length > Left() / MinSize(obj.elementPrimitive)) return Bad("array runs past the end");
            obj.values.resize(length);
            for (auto& e : obj.values) {
                if (!NoteValue() || !Primitive(obj.elementPrimitive, e)) return false;
            }
        } else {
            // Every element takes at least one byte unless it is part of a null run.
            obj.values.reserve(std::min<uint64_t>(length, Left()));
            while (obj.values.size() < length) {
                Value e;
                int32_t run = 0;
                if (!ValueRecord(e, depth, &run)) return false;
                const uint64_t n = run ? static_cast<uint64_t>(run) : 1;
                // Compared with the room left: 7 of 10 elements read leaves 3, so a run of 3 fits
                // and 4 fails. This also makes the loop end at exactly length.
                if (n > length - obj.values.size()) return Bad("null run past the end of the array");
                // A run counts in full, not as one, because a few bytes can claim many elements.
                doc_.valueCount += n;
                if (doc_.valueCount > limits_.maxValues) return Bad("too many values");
                obj.values.insert(obj.values.end(), n, e);
            }
        }
        v.kind = Value::Kind::Object;
        v.id = id;
        return Register(id, std::move(obj));
    }

    std::string_view in_;
    size_t pos_ = 0;
    const NrbfLimits& limits_;
    Document doc_;
    // Object id to index in doc_.classes, for objects whose record described the class. An index
    // stays valid when the vector grows; a pointer would not.
    std::unordered_map<int32_t, size_t> classOfObject_;
    std::string error_;
    size_t errorAt_ = 0;
};

}  // namespace

Expected<Document> NrbfReader::Read(std::string_view bytes, const NrbfLimits& limits) {
    return Parser(bytes, limits).Run();
}

}  // namespace platform
