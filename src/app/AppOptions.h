#pragma once
// Options every sub-command accepts, filled by the command line before a sub-command runs.
#include <string>

namespace CLI {
class App;
}

// Exit codes of every sub-command: 0 done; kExitBadInput for a usage error (an unknown option, a
// missing argument, a value out of range) or input that cannot be used (a missing or unreadable
// file); any other non-zero code: the work itself failed (no window, no sound device, a time-out),
// with its reason on stderr.
inline constexpr int kExitBadInput = 2;
inline constexpr const char* kExitCodesHelp =
    "Exit codes: 0 done; 2 bad usage or unusable input (unknown option, missing or unreadable file); "
    "other non-zero codes: the work failed (no window or sound device, a time-out), see the message.";

struct AppOptions {
    std::string dataDir;  // empty: TILES_DATA_DIR or the XDG data home
    bool headless = false;
    bool verbose = false;  // print the game's debug lines too, not only warnings and errors
    bool offline = false;  // no network access (also TILES_OFFLINE=1)
};

AppOptions& GetAppOptions();

// Applies the global options (data directory, ...) before a sub-command does its work.
void ApplyAppOptions();

// Sub-commands, one file each.
void AddSoundCommand(CLI::App& app);
void AddProfileCommand(CLI::App& app);
void AddSongsCommand(CLI::App& app);
void AddCatalogueCommand(CLI::App& app);
void AddPlayCommand(CLI::App& app);
void AddCalibrateCommand(CLI::App& app);
void AddServeCommand(CLI::App& app);
void AddChartCommand(CLI::App& app);
void AddCloudCommand(CLI::App& app);
void AddDemoCommand(CLI::App& app);
void AddAudioTestCommand(CLI::App& app);

// Every sub-command registers itself here; main() only calls this.
void RegisterCommands(CLI::App& app);

// Window options of the no-sub-command run and `demo` (frame count, screenshot, window size).
void AddRunGameOptions(CLI::App& app);
// Refuses those options with any other sub-command, where they would do nothing (throws
// CLI::ValidationError).
void CheckRunGameOptions(CLI::App& app);

// The run without a sub-command: for now the renderer's test scene, as `tiles demo` shows it (the
// game's screens take its place later). Returns the exit code.
int RunGame();
