/*
 * Plain value passed between the catalogue, its stored copy, the music player and the downloader.
 * The default constructor serves readers that fill the members afterwards, the long one serves
 * code that has the values at hand.
 */
#pragma once
// One catalogue song. Member names are the catalogue table's column names and the JSON keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

class SongDataModel {
public:
    int32_t id = 0;
    platform::NullableText songName;
    platform::NullableText author;
    platform::NullableText typeData;
    int32_t typeValue = 0;
    // Starts as a present but empty list, the case SongType answers with "".
    platform::List<std::string> location = std::vector<std::string>{};
    platform::NullableText urlMidiFile;
    platform::NullableText urlSongFile;
    int32_t tickPerTile = 48;
    platform::NullableText theme;

    static constexpr std::string_view kTypeName = "SongDataModel";

    TILES_FIELDS(SongDataModel, id, songName, author, typeData, typeValue, location, urlMidiFile, urlSongFile,
                 tickPerTile, theme)

    SongDataModel() = default;
    // Wraps the one location in a list, so an empty string still gives a list of one, and SongType
    // returns it from front(). tickPerTile stays 48.
    SongDataModel(int32_t id_, std::string songName_, std::string author_, std::string typeData_,
                  int32_t typeValue_, std::string location_, std::string urlMidiFile_,
                  std::string urlSongFile_)
        : id(id_),
          songName(std::move(songName_)),
          author(std::move(author_)),
          typeData(std::move(typeData_)),
          typeValue(typeValue_),
          location(std::vector<std::string>{std::move(location_)}),
          urlMidiFile(std::move(urlMidiFile_)),
          urlSongFile(std::move(urlSongFile_)) {}

    // The first location, or "" when there is none; sent with analytics as the song's type.
    const std::string& SongType() const {
        // Static because a reference is returned: a local string would be gone before the caller
        // read it.
        static const std::string none;
        return location->empty() ? none : location->front();
    }
};
