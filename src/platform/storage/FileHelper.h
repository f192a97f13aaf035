#pragma once
// Saves and loads a whole record graph as one binary object file in the app's data directory (the
// profile, the stored catalogue copy). Saves are atomic: a save cut short by a crash leaves the old
// file in place, never a short one.
#include <optional>
#include <string>

#include "platform/core/Expected.h"
#include "platform/core/Log.h"
#include "platform/serial/Nrbf.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

namespace platform {

class FileHelper {
public:
    // The app's persistent data directory.
    static const std::string& DataPath() { return Storage::DataDir(); }
    static std::string PathOf(const std::string& fileName) { return Storage::PathOf(fileName); }

    // With `backupFileName`, the file replaced is kept under that name (the previous save).
    template <class T>
    static bool SaveObjectToLocal(const T& data, const std::string& fileName,
                                  const std::string& backupFileName = {}) {
        const std::string path = PathOf(fileName);
        const std::string backup = backupFileName.empty() ? std::string() : PathOf(backupFileName);
        if (Status s = File::WriteAtomic(path, ToNrbf(data), backup); !s) {
            Log::Error("Cannot save " + fileName + ": " + s.error());
            return false;
        }
        return true;
    }

    // The stored record, or none when the file is missing, damaged or holds another type.
    template <class T>
    static std::optional<T> LoadObjectFromLocal(const std::string& fileName) {
        const std::string path = PathOf(fileName);
        if (!File::Exists(path)) {
            Log::Error(fileName + " can not be found: " + path);
            return std::nullopt;
        }
        auto loaded = ReadObject<T>(path);
        if (!loaded) {
            Log::Error(fileName + " can not be read: " + loaded.error());
            return std::nullopt;
        }
        return std::move(*loaded);
    }

    // One file anywhere, with the reason when it cannot be read.
    template <class T>
    static Expected<T> ReadObject(const std::string& path) {
        auto bytes = File::ReadAll(path);
        if (!bytes) return MakeError(bytes.error());
        return FromNrbf<T>(*bytes);
    }
};

}  // namespace platform
