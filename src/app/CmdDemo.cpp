// `tiles demo`: the renderer's test scene (lanes, falling tiles, text) in a window or headless, with
// the window options every windowed run shares (--frames, --screenshot, --width, --height); and the
// game itself, `tiles` with no sub-command, which also takes --script and --json.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopHost.h"
#include "app/GameHost.h"
#include "app/TestScene.h"
#include "platform/core/Engine.h"
#include "platform/input/AttachWindow.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/desktop/DesktopGraphics.h"

namespace {
// One set of values serves the game and the demo alike; the game's script settings are kept apart
// in GameScriptOptions.
struct RunOptions {
    int frames = 0;  // 0: until the window closes (headless: one frame)
    std::string screenshot;
    int width = 540, height = 960;
    bool software = false;
};
// A static object, because CLI11 keeps references to its fields from registration until parsing,
// and RunDemo and RunGame read it afterwards.
RunOptions& Options() {
    static RunOptions o;
    return o;
}

GameRunOptions& GameScriptOptions() {
    static GameRunOptions o;
    return o;
}

// Runs the test scene without a screen, and returns 0, or 3 if the screenshot cannot be saved.
int RunHeadless(const RunOptions& o) {
    platform::InstallDesktopGraphics();
    platform::Engine engine;
    platform::HeadlessWindow window(o.width, o.height);
    platform::AttachWindow(engine, &window);
    BuildTestScene();
    // The parser accepts no --frames below 1, so 0 here means that the option was not given, and
    // one frame is run to have a picture to save.
    engine.RunFrames(o.frames > 0 ? o.frames : 1);
    int rc = 0;
    if (!o.screenshot.empty()) {
        if (auto st = platform::SaveFramePng(window.device(), o.screenshot); !st) {
            std::fprintf(stderr, "tiles: %s\n", st.error().c_str());
            rc = 3;
        }
    }
    // The window was created after the engine and so is destroyed first; it is detached here so
    // that the engine is not left pointing at it. This is why a failed screenshot sets rc instead
    // of returning at once.
    platform::AttachWindow(engine, nullptr);
    return rc;
}

// Opens the window before building the scene, since the scene needs the engine that the host
// brings. A window that cannot open and a failed run both return 3.
int RunWindow(const RunOptions& o) {
    platform::SdlWindow::Options wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.software = o.software;
    auto host = DesktopHost::Open(wo);
    if (!host) {
        std::fprintf(stderr, "tiles: cannot open a window: %s (try --headless)\n", host.error().c_str());
        return 3;
    }
    BuildTestScene();
    DesktopHost::RunOptions run;
    run.frames = o.frames;
    run.screenshot = o.screenshot;
    if (auto st = (*host)->Run(run); !st) {
        std::fprintf(stderr, "tiles: %s\n", st.error().c_str());
        return 3;
    }
    return 0;
}

// The window options as the top-level App holds them.
std::vector<CLI::Option*>& WindowOptions() {
    // The App owns the options; these are only pointers to them and are valid for as long as the
    // App is.
    static std::vector<CLI::Option*> options;
    return options;
}
}  // namespace

void AddRunGameOptions(CLI::App& app) {
    RunOptions& o = Options();
    const std::string scope = " (the game and `demo`)";
    // The list is kept so that CheckRunGameOptions can tell after parsing which of these options
    // were given in front of a sub-command.
    WindowOptions() = {
        app.add_option("--frames", o.frames, "Stop after this many frames (headless default: 1)" + scope)
            ->check(CLI::Range(1, 100000000)),
        app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file" + scope),
        app.add_option("--width", o.width, "Window width in pixels" + scope)->check(CLI::Range(16, 8192)),
        app.add_option("--height", o.height, "Window height in pixels" + scope)->check(CLI::Range(16, 8192)),
        app.add_flag("--software-renderer", o.software, "Draw with SDL's software renderer" + scope),
        app.add_option("--script", GameScriptOptions().script,
                       "Drive the game from a script file, one command a line (see the README)"),
        app.add_flag("--json", GameScriptOptions().json, "With --script: one JSON line per step"),
    };
}

// Must run after parsing, since it relies on the parsed sub-commands and option counts. Without
// it, an option placed before a sub-command that ignores it would be accepted in silence.
void CheckRunGameOptions(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands()) {
        const std::string cmd = sub->get_name();
        for (const CLI::Option* w : WindowOptions()) {
            if (w->count() == 0) continue;
            // The script options drive only the game, so even demo refuses them, while it accepts
            // the others.
            const bool scriptOption = w->check_lname("script") || w->check_lname("json");
            if (cmd == "demo" && !scriptOption) continue;
            const std::string name = "--" + w->get_lnames().front();
            // Decides the advice given. In "tiles --json chart x.mid" the chart command has its
            // own --json, so the user is told to move it; in "tiles --frames 10 catalogue" there
            // is no such option, so the message says where it does apply.
            bool own = false;
            for (const CLI::Option* opt : sub->get_options())
                if (opt->check_lname(w->get_lnames().front())) own = true;
            if (own)
                throw CLI::ValidationError(
                    name, "before `" + cmd + "` it does nothing; give it after `" + cmd + "`");
            throw CLI::ValidationError(name, "does nothing for `" + cmd + "` (it applies to the game" +
                                                 (scriptOption ? ")" : " and `demo`)"));
        }
    }
}

int RunDemo() {
    if (GetAppOptions().headless) return RunHeadless(Options());
    return RunWindow(Options());
}

int RunGame() {
    const RunOptions& o = Options();
    // Works on a copy, so the script settings from the command line are joined with the shared
    // window settings without changing the stored ones.
    GameRunOptions game = GameScriptOptions();
    game.headless = GetAppOptions().headless;
    game.frames = o.frames;
    game.screenshot = o.screenshot;
    game.width = o.width;
    game.height = o.height;
    game.software = o.software;
    return RunBootedGame(game);
}

void AddDemoCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand(
        "demo",
        "The renderer's test scene: lanes, falling tiles, text (takes --frames, --screenshot, --width, "
        "--height and --software-renderer)");
    // CLI11 carries a non-zero result out as an exception; a result of 0 simply returns.
    cmd->callback([] {
        if (int rc = RunDemo(); rc != 0) throw CLI::RuntimeError(rc);
    });
}
