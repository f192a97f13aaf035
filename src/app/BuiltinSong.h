#pragma once
// A song of the built-in catalogue with the paths of its shipped files, for running the play
// screen offline before the song list exists.
#include <optional>
#include <string>

#include "content/SongDataModel.h"
#include "platform/core/Expected.h"

struct BuiltinSong {
    SongDataModel song;
    std::string midiPath;  // a file in the assets folder
    std::string mp3Path;   // empty for a song without a recording
};

// The song with this id, or the first catalogue song for id 0.
platform::Expected<BuiltinSong> FindBuiltinSong(int id);
