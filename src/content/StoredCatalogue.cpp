#include "content/StoredCatalogue.h"

#include "platform/core/Log.h"
#include "platform/storage/FileHelper.h"
#include "platform/storage/Storage.h"

// The stored copy is the binary object form of List<SongDataModel>, written atomically.
platform::Status StoredCatalogue::SaveObjectToLocal(const std::vector<SongDataModel>& songs,
                                                    const std::string& fileName) {
    if (!platform::FileHelper::SaveObjectToLocal(songs, fileName))
        return platform::MakeError("Could not save " + platform::Storage::PathOf(fileName));
    return {};
}

std::optional<std::vector<SongDataModel>> StoredCatalogue::LoadObjectFromLocal(const std::string& fileName) {
    const std::string path = platform::Storage::PathOf(fileName);
    if (!platform::File::Exists(path)) {
        // Every first start has none yet: worth a debug line, not an error.
        platform::Log::Debug(fileName + " can not be found: " + path);
        return std::nullopt;
    }
    auto songs = platform::FileHelper::ReadObject<std::vector<SongDataModel>>(path);
    if (!songs) {
        platform::Log::Warning("Stored catalogue " + path + " is damaged: " + songs.error());
        return std::nullopt;
    }
    return std::move(*songs);
}
