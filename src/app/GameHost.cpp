/*
 * Runs the game from start to exit code, either headless, stepping frames as fast as they compute,
 * or in an SDL window. Both ways set up in the same order: engine, web transport and social
 * client, then the outside services, then the script, then the scene, so the scene's components
 * wake with the rest already installed. A script reaches the run through hooks that keep the next
 * frame and write it as a PNG, and its AfterFrame answer decides whether the run goes on. Exit
 * codes separate a failed script step from bad input and from a window or file error.
 */
#include "app/GameHost.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/AppOptions.h"
#include "app/DesktopHost.h"
#include "app/GameScenes.h"
#include "app/GameScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/AttachWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Screen.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/render/desktop/SdlWindow.h"
#include "platform/screens/ScreenManager.h"
#include "platform/services/AnalyticsBackend.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/services/MeasurementProtocolAnalytics.h"
#include "platform/services/RestRemoteConfig.h"
#include "platform/services/desktop/ParseRestClient.h"
#include "platform/social/GraphClient.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"

namespace {

// Opens a screen of the game's as soon as start-up has shown its first one (`tiles audio-test`).
class OpenWhenStarted : public platform::Component {
public:
    std::string screen;
    void Update() override {
        auto* m = platform::ScreenManager::Instance();
        // Start-up is over once a screen is current and the loading screen is gone; asking earlier
        // could let start-up's own first screen replace this one.
        if (!m || m->currentScreen().empty() || m->loadingShown()) return;
        if (m->currentScreen() != screen) m->Screen(screen);
        // One switch per run: the component removes itself, so the player can leave the screen
        // afterwards.
        platform::Destroy(this);
    }
};

void OpenFirstScreen(const GameScene& game, const GameRunOptions& o) {
    if (o.firstScreen.empty() || !game.root) return;
    game.root->AddComponent<OpenWhenStarted>()->screen = o.firstScreen;
}

// The outside services of one run, installed for its length.
struct Services {
    platform::AnalyticsEventLog eventLog;
    platform::MeasurementProtocolAnalytics measurement{
        platform::MeasurementProtocolAnalytics::SettingsFromEnvironment()};
    platform::ParseRestClient cloud;  // started by LocalParserInitialize with the build's settings
    Services() {
        platform::AnalyticsEventLog::SetCurrent(&eventLog);
        platform::AnalyticsBackend::SetCurrent(&measurement);
        platform::CloudFunctions::SetCurrent(&cloud);
    }
    // The body runs before the members are destroyed, so the current pointers are cleared while
    // the objects they name still exist.
    ~Services() {
        platform::CloudFunctions::SetCurrent(nullptr);
        platform::AnalyticsBackend::SetCurrent(nullptr);
        platform::AnalyticsEventLog::SetCurrent(nullptr);
    }
};

std::unique_ptr<GameScript> LoadScript(const GameRunOptions& o, GameScript::Hooks hooks, int& rc) {
    // Null has two meanings: no script was asked for, with rc untouched, or it could not be read
    // or parsed, with rc set. Callers therefore test rc, not the pointer.
    if (o.script.empty()) return nullptr;
    auto text = platform::File::ReadAll(o.script);
    if (!text) {
        std::fprintf(stderr, "tiles: %s: %s\n", o.script.c_str(), text.error().c_str());
        rc = kExitBadInput;
        return nullptr;
    }
    auto steps = ParseGameScript(*text);
    if (!steps) {
        std::fprintf(stderr, "tiles: %s: %s\n", o.script.c_str(), steps.error().c_str());
        rc = kExitBadInput;
        return nullptr;
    }
    hooks.print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushed per line, so a program reading the output through a pipe sees a step's result as
        // soon as it ends.
        std::fflush(stdout);
    };
    return std::make_unique<GameScript>(std::move(*steps), std::move(hooks), o.json);
}

int Finish(const GameScript* script) {
    if (script && script->failed()) {
        std::fprintf(stderr, "%s\n", script->failure().c_str());
        return 1;
    }
    return 0;
}

int RunHeadless(const GameRunOptions& o) {
    platform::Engine engine;  // fixed 60 fps steps
    platform::HeadlessWindow window(o.width, o.height);
    // Pointers only; a frame is drawn just before a screenshot.
    engine.GetSystem<platform::InputSystem>().SetWindow(&window);
    // The script turns canvas points into pixels with these sizes, so they must match the window
    // the frames are drawn to.
    platform::Screen::width = window.width();
    platform::Screen::height = window.height();
    platform::CurlTransport& transport = platform::CurlTransport::Install(engine);
    platform::GraphClient::Install(engine);
    // Declared after the engine and so destroyed before it: the service pointers are null again
    // when the engine is torn down.
    Services services;
    // Set by the script after one frame and used up by the next pass of the loop, which then
    // draws.
    bool drawNext = false;
    GameScript::Hooks hooks;
    hooks.keepNextFrame = [&] { drawNext = true; };
    hooks.screenshot = [&](const std::string& file) { return platform::SaveFramePng(window.device(), file); };
    int rc = 0;
    auto script = LoadScript(o, hooks, rc);
    if (rc) return rc;
    OpenFirstScreen(BuildGameScene(), o);
    // An explicit count wins. Otherwise a script runs with no limit (0) and a run without one
    // takes a single frame.
    const int frames = o.frames > 0 ? o.frames : (script ? 0 : 1);
    for (int frame = 0; !engine.quitRequested(); ++frame) {
        // With frames at 3 this holds at frame 2; with 0 it stays false.
        const bool last = frames > 0 && frame == frames - 1;
        if (drawNext || (last && !o.screenshot.empty())) {
            platform::AttachWindow(engine, &window);
            engine.Frame();
            platform::AttachWindow(engine, nullptr);
            // Detaching ends the drawing, so the input system is handed the window again for the
            // pointers of the undrawn frames that follow.
            engine.GetSystem<platform::InputSystem>().SetWindow(&window);
            drawNext = false;
        } else {
            engine.Frame();
        }
        // The limit comes before the script: with 5 frames, AfterFrame is called after the first
        // four.
        if (last) break;
        if (script && !script->AfterFrame()) break;
        // Game time runs ahead of the clock; downloads and other web requests do not, so while one is
        // under way (a loading song, the challenge table) the game is given real time.
        if (CurrentSongLoader() || transport.activeCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!o.screenshot.empty()) {
        if (auto st = platform::SaveFramePng(window.device(), o.screenshot); !st) {
            std::fprintf(stderr, "tiles: %s\n", st.error().c_str());
            return 3;
        }
    }
    engine.GetSystem<platform::InputSystem>().SetWindow(nullptr);
    return Finish(script.get());
}

int RunWindow(const GameRunOptions& o) {
    platform::SdlWindow::Options wo;
    wo.title = "tiles";
    wo.width = o.width;
    wo.height = o.height;
    wo.software = o.software;
    auto host = DesktopHost::Open(wo);
    if (!host) {
        std::fprintf(stderr, "tiles: cannot open a window: %s (try --headless)\n", host.error().c_str());
        return 3;
    }
    platform::Engine& engine = (*host)->engine();
    platform::RenderDevice& device = (*host)->window().device();
    if (auto st = platform::UseSoundCard(engine.GetSystem<platform::AudioSystem>()); !st)
        std::fprintf(stderr, "tiles: no sound (%s)\n", st.error().c_str());
    platform::CurlTransport::Install(engine);
    platform::GraphClient::Install(engine);
    Services services;
    GameScript::Hooks hooks;
    hooks.keepNextFrame = [&] { device.KeepNextFrame(); };
    hooks.screenshot = [&](const std::string& file) { return platform::SaveFramePng(device, file); };
    int rc = 0;
    auto script = LoadScript(o, hooks, rc);
    if (rc) return rc;
    OpenFirstScreen(BuildGameScene(), o);
    DesktopHost::RunOptions run;
    run.frames = o.frames;
    run.screenshot = o.screenshot;
    if (script) run.afterFrame = [&] { return script->AfterFrame(); };
    if (auto st = (*host)->Run(run); !st) {
        std::fprintf(stderr, "tiles: %s\n", st.error().c_str());
        return 3;
    }
    return Finish(script.get());
}

}  // namespace

int RunBootedGame(const GameRunOptions& options) {
    platform::InstallDesktopGraphics();
    platform::InstallDesktopAudio(platform::Storage::DataDir());
    return options.headless ? RunHeadless(options) : RunWindow(options);
}
