#pragma once
// Whole-file reads and writes. Writes are atomic: a temp file is written, flushed and renamed over
// the old one, so a crash leaves either the old or the new content, never a broken file.
#include <functional>
#include <optional>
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
    // The same, keeping the file it replaces at `backupPath` (the previous save). The backup is in
    // place before the new content is, so a crash at any moment leaves whole files in both places.
    // A backup that cannot be kept is logged; the write itself still counts.
    static Status WriteAtomic(const std::string& path, std::string_view bytes, const std::string& backupPath);
    static bool Exists(const std::string& path);
    static bool Remove(const std::string& path);
    static Status Rename(const std::string& from, const std::string& to);
    static Status CreateDirectories(const std::string& path);

    // The process that writes a temp file of WriteAtomic ("NAME.tmp-PID-N"); none for other names.
    static std::optional<long> TempFileOwner(std::string_view fileName);
    // Removes the temp files in `dir` of atomic writes whose process is gone (killed in mid-save),
    // or only those of the file `target` when it is given; a live process's temp file stays. Returns
    // how many were removed.
    static int RemoveStaleTempFiles(const std::string& dir, std::string_view target = {});

    // Tests: called after the temp file is written and before the rename; returning false simulates
    // a crash at that moment (the temp file stays behind, the target is untouched).
    static void SetBeforeRenameHookForTesting(std::function<bool(const std::string& tempPath)> hook);
    // Tests: Rename fails with the returned reason when the hook gives a non-empty text.
    static void SetRenameFailureForTesting(std::function<std::string(const std::string& from)> hook);

    // Called on the writing thread after each write, removal or rename that changed a file, so a
    // host whose files live in memory first (the browser's IndexedDB) can persist them.
    static void SetAfterChangeHook(std::function<void(const std::string& path)> hook);
};

}  // namespace platform
