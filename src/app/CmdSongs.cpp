// `tiles songs dump FILE` / `tiles songs write OUT --from-json FILE.json`: a stored copy of the song
// catalogue as canonical JSON and back.
#include <vector>

#include "app/AppOptions.h"
#include "app/RecordFileTool.h"
#include "content/SongDataModel.h"

void AddSongsCommand(CLI::App& app) {
    record_file_tool::AddCommands<std::vector<platform::Nullable<SongDataModel>>>(
        app, "songs", "Read or write a stored copy of the song catalogue", "song catalogue copy");
}
