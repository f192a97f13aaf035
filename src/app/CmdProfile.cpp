// `tiles profile dump FILE` / `tiles profile write OUT --from-json FILE.json`: the stored player
// profile as canonical JSON and back, for support and tests.
#include "app/AppOptions.h"
#include "app/RecordFileTool.h"
#include "session/UserDataModel.h"

void AddProfileCommand(CLI::App& app) {
    record_file_tool::AddCommands<UserDataModel>(app, "profile", "Read or write a stored player profile",
                                                 "player profile");
}
