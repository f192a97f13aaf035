/*
 * Appends records to one growing byte string, with integers least significant byte first and
 * object ids from a single counter. Bodies queued with Later stay out of the bytes until Finish
 * runs them and closes the stream; Finish also moves the bytes out, so it is the last call.
 */
#include "platform/serial/NrbfWriter.h"

namespace platform {

using nrbf::RecordType;

NrbfWriter::NrbfWriter(NrbfWriteOptions options) : options_(std::move(options)) {}

void NrbfWriter::UIntLE(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

// Seven bits per byte, low group first, high bit set while more follow: a length of 300 is written
// AC 02. The do loop gives an empty text its single zero byte.
void NrbfWriter::Lps(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        U8(b);
    } while (n);
    out_.append(s);
}

int32_t NrbfWriter::LibraryId() {
    if (!libraryId_) {
        libraryId_ = NewId();
        // Goes straight into the output, so ask for the id before starting a record that needs it.
        Record(RecordType::BinaryLibrary);
        I32(libraryId_);
        Lps(options_.libraryName);
    }
    return libraryId_;
}

int32_t NrbfWriter::ClassMetadataId(const std::string& className, int32_t id) {
    auto [it, added] = classes_.emplace(className, id);
    // emplace keeps the first id stored for a class; a later object's id is not remembered.
    return added ? 0 : it->second;
}

void NrbfWriter::Header(int32_t rootId) {
    Record(RecordType::SerializedStreamHeader);
    I32(rootId);
    I32(-1);  // no headers
    I32(1);   // major version
    I32(0);   // minor version
}

void NrbfWriter::NullRun(int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Record(RecordType::ObjectNullMultiple256);
        U8(static_cast<uint8_t>(count));
    } else {
        Record(RecordType::ObjectNullMultiple);
        I32(count);
    }
}

void NrbfWriter::Reference(int32_t id) {
    Record(RecordType::MemberReference);
    I32(id);
}

void NrbfWriter::String(const std::string& s) {
    if (options_.shareStrings) {
        auto it = strings_.find(s);
        if (it != strings_.end()) {
            Reference(it->second);
            return;
        }
    }
    const int32_t id = NewId();
    if (options_.shareStrings) strings_.emplace(s, id);
    Record(RecordType::BinaryObjectString);
    I32(id);
    Lps(s);
}

std::string NrbfWriter::Finish() {
    while (!pending_.empty()) {
        // Taken off the queue before it runs, because it may call Later; the loop then writes
        // those additions too.
        auto write = std::move(pending_.front());
        pending_.pop_front();
        write();
    }
    Record(RecordType::MessageEnd);
    return std::move(out_);
}

}  // namespace platform
