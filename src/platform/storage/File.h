#pragma once
// Whole-file reads and writes. Writes are atomic: a temp file is written, flushed and renamed over
// the old one, so a crash leaves either the old or the new content, never a broken file.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Expected.h"

namespace platform {

class File {
public:
    static Expected<std::string> ReadAll(const std::string& path);
    // The same, failing without reading when the file holds more than `maxBytes`.
    static Expected<std::string> ReadAll(const std::string& path, size_t maxBytes);
    static Status WriteAtomic(const std::string& path, std::string_view bytes);
    static bool Exists(const std::string& path);
    static bool Remove(const std::string& path);
    static Status Rename(const std::string& from, const std::string& to);
    static Status CreateDirectories(const std::string& path);

    // Tests: called after the temp file is written and before the rename; returning false simulates
    // a crash at that moment (the temp file stays behind, the target is untouched).
    static void SetBeforeRenameHookForTesting(std::function<bool(const std::string& tempPath)> hook);
    // Tests: Rename fails with the returned reason when the hook gives a non-empty text.
    static void SetRenameFailureForTesting(std::function<std::string(const std::string& from)> hook);
};

}  // namespace platform
