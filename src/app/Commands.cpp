#include <CLI/CLI.hpp>

#include "app/AppOptions.h"

// One line per sub-command; each lives in its own Cmd*.cpp file. A sub-command's callback reports a
// non-zero exit code by throwing CLI::RuntimeError(code) after printing its message on stderr.
void RegisterCommands(CLI::App& app) {
    AddSoundCommand(app);
    AddProfileCommand(app);
    AddSongsCommand(app);
    AddCatalogueCommand(app);
    AddPlayCommand(app);
    AddCalibrateCommand(app);
    AddServeCommand(app);
    AddChartCommand(app);
    AddCloudCommand(app);
    AddDemoCommand(app);
    AddAudioTestCommand(app);
}
