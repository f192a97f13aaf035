/*
 * Answers questions about an already parsed value from its kind and type tags, and finds class
 * members by name.
 */
#include "platform/serial/NrbfDocument.h"

#include <cstring>

namespace platform::nrbf {

bool Value::isInteger() const {
    if (kind != Kind::Primitive) return false;
    switch (type) {
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
            return true;
        default:
            return false;
    }
}

bool Value::isSigned() const {
    return type == PrimitiveType::SByte || type == PrimitiveType::Int16 || type == PrimitiveType::Int32 ||
           type == PrimitiveType::Int64;
}

double Value::AsDouble() const {
    // A Single's 32-bit pattern sits in the low half of bits, so it is narrowed before copying:
    // 0x3FC00000 gives 1.5.
    if (type == PrimitiveType::Single) {
        float f;
        const uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int ClassInfo::Find(std::string_view member) const {
    // A linear scan; if a name occurs twice, the first index wins.
    for (size_t i = 0; i < memberNames.size(); ++i)
        if (memberNames[i] == member) return static_cast<int>(i);
    return -1;
}

}  // namespace platform::nrbf
