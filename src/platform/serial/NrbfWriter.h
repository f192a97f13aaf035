#pragma once
// Byte-level writer of the binary object format (MS-NRBF), laid out as .NET's BinaryFormatter lays
// it out: the root record first, nested objects as member references written afterwards in the
// order they were met, strings inline, the class description once per class (ClassWithId after).
// The typed walk over field tables that drives it is in Nrbf.h.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/serial/NrbfDocument.h"

namespace platform {

struct NrbfWriteOptions {
    // The library (assembly) our record classes are said to live in.
    std::string libraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // Equal strings are written once and referred to by id afterwards.
    bool shareStrings = true;
};

class NrbfWriter {
public:
    explicit NrbfWriter(NrbfWriteOptions options);

    const NrbfWriteOptions& options() const { return options_; }

    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void Record(nrbf::RecordType t) { U8(static_cast<uint8_t>(t)); }
    void I32(int32_t v) { UIntLE(static_cast<uint32_t>(v), 4); }
    void UIntLE(uint64_t v, int bytes);
    void Lps(std::string_view s);  // 7-bit encoded length, then the bytes

    int32_t NewId() { return nextId_++; }
    // The id of our library; its record is written here the first time it is needed.
    int32_t LibraryId();
    // The id of the first object written with this class's description, or 0 (then remember `id`).
    int32_t ClassMetadataId(const std::string& className, int32_t id);

    void Header(int32_t rootId);
    void Null() { Record(nrbf::RecordType::ObjectNull); }
    void NullRun(int32_t count);  // a run of nulls in an array
    void Reference(int32_t id);
    void String(const std::string& s);

    // Objects met as member values, written after the current one.
    void Later(std::function<void()> write) { pending_.push_back(std::move(write)); }
    // Writes everything pending and the end record; returns the bytes.
    std::string Finish();

private:
    NrbfWriteOptions options_;
    std::string out_;
    int32_t nextId_ = 1;
    int32_t libraryId_ = 0;
    std::unordered_map<std::string, int32_t> classes_;
    std::unordered_map<std::string, int32_t> strings_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace platform
