#include "content/StoredCatalogue.h"

#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

platform::Status StoredCatalogue::SaveObjectToLocal(const std::vector<SongDataModel>& songs,
                                                    const std::string& fileName) {
    const std::string path = platform::Storage::PathOf(fileName);
    if (auto s = platform::File::WriteAtomic(path, platform::ToJsonText(songs)); !s)
        return platform::MakeError("Could not save " + path + ": " + s.error());
    return {};
}

std::optional<std::vector<SongDataModel>> StoredCatalogue::LoadObjectFromLocal(const std::string& fileName) {
    const std::string path = platform::Storage::PathOf(fileName);
    if (!platform::File::Exists(path)) {
        platform::Log::Error(fileName + " can not be found: " + path);
        return std::nullopt;
    }
    auto bytes = platform::File::ReadAll(path);
    if (!bytes) {
        platform::Log::Warning("Stored catalogue " + path + " unreadable: " + bytes.error());
        return std::nullopt;
    }
    auto songs = platform::FromJsonText<std::vector<SongDataModel>>(*bytes);
    if (!songs) {
        platform::Log::Warning("Stored catalogue " + path + " is damaged: " + songs.error());
        return std::nullopt;
    }
    return std::move(*songs);
}
