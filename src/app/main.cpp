/*
 * Builds the command line, parses it and turns the outcome into the exit code. Sub-commands do
 * their work during parsing, so the game starts only when none was named.
 */
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/AppOptions.h"

int main(int argc, char** argv) {
    CLI::App app{"tiles: tap the black tiles in time with the song."};
    app.set_version_flag("--version", std::string("tiles ") + TILES_VERSION);
    // Lets the main options also follow a sub-command. Sub-commands inherit this setting when they
    // are created, so it comes before RegisterCommands.
    app.fallthrough();
    app.footer(kExitCodesHelp);
    AppOptions& options = GetAppOptions();
    app.add_option("--data-dir", options.dataDir, "Folder for the profile, settings and cached files");
    app.add_flag("--headless", options.headless, "Run without a window");
    app.add_flag("--verbose", options.verbose, "Print the game's debug log lines on stderr");
    app.add_flag("--offline", options.offline, "Make no network requests (also TILES_OFFLINE=1)");
    AddRunGameOptions(app);
    RegisterCommands(app);
    app.parse_complete_callback([&app] {
        CheckRunGameOptions(app);
        ApplyAppOptions();
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A sub-command's own failure carries its code; the parser's many codes all mean bad usage.
        const int code = app.exit(e);
        // Help and version requests also arrive as exceptions, with code 0.
        if (dynamic_cast<const CLI::RuntimeError*>(&e) || code == 0) return code;
        return kExitBadInput;
    }
    if (app.get_subcommands().empty()) return RunGame();
    return 0;
}
