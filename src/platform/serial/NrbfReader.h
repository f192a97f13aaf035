#pragma once
// Reads a binary object stream (MS-NRBF) from bytes that come from outside: every length is checked
// against the bytes left before anything is allocated, nesting and counts are capped, and any damage
// is an error with the offset where it was found.
#include <cstddef>
#include <string_view>

#include "platform/core/Expected.h"
#include "platform/serial/NrbfDocument.h"

namespace platform {

struct NrbfLimits {
    int maxDepth = 64;             // records nested inside member values
    size_t maxObjects = 1u << 20;  // objects with an id
    size_t maxValues = 1u << 21;   // members and elements, nulls of a null run included
    size_t maxMembers = 4096;      // members of one class
    size_t maxClasses = 1u << 16;
};

class NrbfReader {
public:
    static Expected<nrbf::Document> Read(std::string_view bytes, const NrbfLimits& limits = {});
};

}  // namespace platform
