/*
 * Looks a song up in the built-in catalogue table, then finds its shipped files by matching their
 * names against the manifest.
 */
#include "app/BuiltinSong.h"

#include "content/BuiltinAssets.h"
#include "content/SongCatalogue.h"
#include "content/WebRequest.h"

platform::Expected<BuiltinSong> FindBuiltinSong(int id) {
    const BuiltinAssets::Manifest manifest = BuiltinAssets::LoadManifest();
    const auto table = BuiltinAssets::LoadText(manifest.songTxt);
    if (!table) return platform::MakeError("the built-in catalogue is missing (" + manifest.songTxt + ")");
    std::vector<SongDataModel> songs;
    if (platform::Status s = SongCatalogue::ReadTable(*table, songs); !s)
        return platform::MakeError("the built-in catalogue cannot be read: " + s.error());
    if (songs.empty()) return platform::MakeError("the built-in catalogue has no songs");

    // For id 0 the first row is taken and the loop below leaves it alone. Otherwise the first row
    // with the id wins. The pointer stays valid because songs is not changed afterwards.
    const SongDataModel* found = id == 0 ? &songs.front() : nullptr;
    for (const SongDataModel& s : songs)
        if (!found && s.id == id) found = &s;
    if (!found) return platform::MakeError("no built-in song with id " + std::to_string(id));

    // Gives the full path, or an empty string when the manifest does not list the file.
    auto shipped = [&](const std::string& extension) -> std::string {
        const std::string name = WebRequest::CombineFileSong(WebRequest::SongKey(*found), extension);
        for (const auto& f : manifest.embedData)
            if (f.fileName == name) return BuiltinAssets::AssetsDir() + "/" + f.path;
        return {};
    };
    BuiltinSong out{*found, shipped("mid"), {}};
    if (out.midiPath.empty())
        return platform::MakeError("song " + std::to_string(found->id) + " has no built-in MIDI file");
    // A recording that is not shipped is no error, unlike the MIDI file: mp3Path just stays empty.
    if (!found->urlSongFile->empty()) out.mp3Path = shipped("mp3");
    return out;
}
