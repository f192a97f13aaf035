#pragma once
// Runs the booted game: in a window, or headless (frames as fast as they run, drawn only for a
// screenshot), optionally driven by a script. Installs the outside world the game talks to: web
// requests, the audio decoders and device, the Measurement Protocol analytics client (settings from
// the environment; unconfigured, it reports itself unavailable) and the JSON-lines event log.
#include <string>

struct GameRunOptions {
    bool headless = false;
    std::string script;      // a script file; empty: none
    bool json = false;       // one JSON line per script step
    int frames = 0;          // stop after this many frames; 0: a window runs until closed, headless 1
    std::string screenshot;  // the last frame as a PNG
    int width = 540, height = 960;
    bool software = false;
    std::string firstScreen;  // a screen opened once start-up has shown its first one; empty: none
};

// The process exit code: 0; 1 when a script step failed; 2 for a script that cannot be read; 3 when
// no window opens or a screenshot cannot be written.
int RunBootedGame(const GameRunOptions& options);
