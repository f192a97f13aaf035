#pragma once
// The parsed catalogue kept in the data directory as the fallback for starts without a download.
// The binary object form through FileHelper; a damaged copy is logged and counts as none.
#include <optional>
#include <string>
#include <vector>

#include "content/SongDataModel.h"
#include "platform/core/Expected.h"

class StoredCatalogue {
public:
    static platform::Status SaveObjectToLocal(const std::vector<SongDataModel>& songs,
                                              const std::string& fileName);
    // None when the file is missing (a debug line, "<name> can not be found: <path>") or
    // cannot be read back (logged as a warning): a damaged copy counts as no copy.
    static std::optional<std::vector<SongDataModel>> LoadObjectFromLocal(const std::string& fileName);
};
