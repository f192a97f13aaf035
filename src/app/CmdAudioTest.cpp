// `tiles audio-test`: the game opened at the developers' audio test screen (a song's recording with
// live tempo, pitch and reverb, and the mixer's figures).
#include <CLI/CLI.hpp>
#include <string>

#include "app/AppOptions.h"
#include "app/GameHost.h"
#include "ui/audiotest/AudioTestScreen.h"

void AddAudioTestCommand(CLI::App& app) {
    // Static because the options are bound by reference and the callback runs during parsing,
    // after this function has returned.
    static GameRunOptions o;
    CLI::App* cmd = app.add_subcommand(
        "audio-test",
        "The audio test screen: play a song's recording, change its tempo, pitch and reverb live");
    cmd->add_option("--frames", o.frames, "Stop after this many frames (headless default: 1)")
        ->check(CLI::Range(1, 100000000));
    cmd->add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file");
    cmd->add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(16, 8192));
    cmd->add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(16, 8192));
    cmd->add_option("--script", o.script, "Drive the screen from a script file (see the README)");
    cmd->add_flag("--json", o.json, "With --script: one JSON line per step");
    cmd->callback([] {
        // Works on a copy, so the parsed options stay as the command line gave them. The global
        // headless flag is read here, not at registration, because it is not known before parsing.
        GameRunOptions run = o;
        run.headless = GetAppOptions().headless;
        run.firstScreen = AudioTestScreen::Name;
        // The exception carries a non-zero exit code out through the command-line parser; a normal
        // return means success.
        if (int rc = RunBootedGame(run); rc != 0) throw CLI::RuntimeError(rc);
    });
}
