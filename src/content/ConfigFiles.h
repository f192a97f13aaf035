#pragma once
// The stored copy of the remote configuration: a text file in the data directory, enciphered when
// asked. Same calls as the download cache's SaveFile/LoadFile, so the cache can take this over.
#include <optional>
#include <string>

class ConfigFiles {
public:
    // Replaces the file; logs "Save file error: ..." when it cannot be written.
    static void SaveFile(const std::string& data, const std::string& fileName, bool encrypt);
    // The file's text, or none (and "-----> LoadFile error: ...") when it cannot be read.
    static std::optional<std::string> LoadFile(const std::string& fileName, bool crypted);
};
