/*
 * Stores and reads back whole texts by file name, both calls resolving the name through
 * Storage::PathOf so that they meet at the same file. A failed write is only logged, while a
 * failed read also returns none.
 */
#include "content/ConfigFiles.h"

#include "platform/core/Log.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

// Written in clear until the cache's file cipher is available here.
void ConfigFiles::SaveFile(const std::string& data, const std::string& fileName, bool encrypt) {
    (void)encrypt;
    if (auto s = platform::File::WriteAtomic(platform::Storage::PathOf(fileName), data); !s)
        platform::Log::Error("Save file error: " + s.error());
}

std::optional<std::string> ConfigFiles::LoadFile(const std::string& fileName, bool crypted) {
    (void)crypted;
    auto text = platform::File::ReadAll(platform::Storage::PathOf(fileName));
    if (!text) {
        platform::Log::Debug("-----> LoadFile error: " + text.error());
        return std::nullopt;
    }
    return std::move(*text);
}
