// `tiles calibrate`: measures how late the sound and the picture reach the player. A click track
// plays with a marker flashing on the beat; the player taps along (mouse or touch). The
// median lateness of about 20 taps, strays dropped, is stored as the audio offset that the song
// clock takes off; a second step flashes the marker alone and stores the visual offset.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopHost.h"
#include "gameplay/calibration/CalibrationStep.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/BackgroundCatcher.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/serial/Json.h"
#include "platform/storage/PlayerPrefs.h"

namespace {

using namespace platform;

struct CalibrateArgs {
    int beats = 20;
    float bpm = 100;
    bool json = false;
    // NaN stands for "not given", since 0 is a valid choice: a player who taps exactly on the
    // beat.
    float simulateMs = NAN;  // headless: taps this late on every beat
};

// Throws instead of exiting, so the engine and the window are torn down on the way out. The
// default code is that of unusable input; 1 is passed when the player's part fell short, 3 when a
// device or saving failed.
[[noreturn]] void Fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "tiles calibrate: %s\n", message.c_str());
    throw CLI::RuntimeError(code);
}

// Lets the audio system follow the engine's own time in a headless run, so clicks and simulated
// taps share one clock.
double SimulatedSteady() { return Time::realtimeSinceStartup; }

struct Scene {
    CalibrationStep* step = nullptr;
};

// Builds the same scene for the window and the headless run. Taps anywhere on the background reach
// the step, which in turn drives the marker through onFlash.
Scene BuildScene(const CalibrateArgs& a) {
    Node* root = Node::Create("Calibration");
    Node* camNode = Node::Create("Main Camera", root);
    camNode->localPosition = {0, 0, -10};
    auto* cam = camNode->AddComponent<Camera>();
    cam->backgroundColor = {0.1f, 0.1f, 0.12f, 1};
    Node* background = Node::Create("Background", root);
    auto* catcher = background->AddComponent<BackgroundCatcher>();
    Node* markerNode = Node::Create("Marker", root);
    auto* marker = markerNode->AddComponent<SpriteRenderer>();
    marker->size = {3, 3};
    // Faint between beats; the step raises and lowers the alpha through the callback below.
    marker->SetColor({1, 1, 1, 0.15f});
    Scene s;
    s.step = root->AddComponent<CalibrationStep>();
    s.step->onFlash = [marker](float alpha) { marker->SetAlpha(alpha); };
    CalibrationStep* step = s.step;
    catcher->onPointerDown.Add(step, [step](PointerEventData&) { step->OnTap(); });
    s.step->beats = a.beats;
    // Seconds per beat: 60 / 100 gives 0.6 at the default tempo.
    s.step->period = 60.0 / a.bpm;
    auto clip = MakeClickClip();
    // The loop variable is a reference to the pointer, so each new source is stored in the step
    // itself. The sources share one clip.
    for (auto*& v : s.step->voices) {
        v = Node::Create("click", root)->AddComponent<AudioSource>();
        v->SetClip(clip);
    }
    return s;
}

void Finish(const CalibrateArgs& a, const TapTiming& audio, const TapTiming& visual) {
    // Checked before anything is stored, so a failed run leaves the earlier offsets in place.
    if (audio.count() < kMinCalibrationTaps)
        Fail("too few taps on the beat (" + std::to_string(audio.count()) + "); nothing stored", 1);
    CalibrationResult r;
    if (!StoreCalibration(audio, visual, r)) Fail("cannot save the settings", 3);
    const double audioMs = r.audioMs, visualMs = r.visualMs;
    if (a.json) {
        platform::Json j;
        // Rounded to a tenth of a millisecond: 12.34 becomes 123.4, then 123, then 12.3.
        j["audioOffsetMs"] = std::round(audioMs * 10) / 10;
        j["audioTaps"] = audio.count();
        j["visualOffsetMs"] = std::round(visualMs * 10) / 10;
        j["visualTaps"] = visual.count();
        j["spread"] = audio.Describe();
        std::printf("%s\n", j.dump().c_str());
    } else {
        std::printf("audio offset %.1f ms (%zu taps, %s), visual offset %.1f ms (%zu taps)\n", audioMs,
                    audio.count(), audio.Describe().c_str(), visualMs, visual.count());
    }
}

// Runs both steps without a player or a sound card, with the step making the taps itself at the
// given lateness.
void RunHeadless(const CalibrateArgs& a) {
    if (std::isnan(a.simulateMs)) Fail("headless calibration needs --simulate-ms (there is no player)");
    Engine engine;
    HeadlessWindow window(540, 960);
    Screen::width = window.width();
    Screen::height = window.height();
    engine.GetSystem<InputSystem>().SetWindow(&window);
    auto& audio = engine.GetSystem<AudioSystem>();
    audio.SetSteadySource(&SimulatedSteady);
    Scene s = BuildScene(a);
    s.step->window = &window;
    s.step->simulateMs = a.simulateMs;
    TapTiming results[2];
    for (int k = 0; k < 2; ++k) {
        // The first round has clicks and flashes and measures the sound; the second has flashes
        // alone and measures the picture.
        s.step->withSound = k == 0;
        engine.Frame();
        s.step->Begin();
        // At most 7200 frames per round, so the loop ends even if the step does not report that it
        // is done.
        for (int i = 0; i < 60 * 120 && !s.step->done(); ++i) engine.Frame();
        // Copied out because the same step is started again for the second round.
        results[k] = s.step->taps;
    }
    audio.SetSteadySource(nullptr);
    // The window is declared after the engine and is destroyed before it, so the input system must
    // let go of the pointer first.
    engine.GetSystem<InputSystem>().SetWindow(nullptr);
    Finish(a, results[0], results[1]);
}

void RunWindow(const CalibrateArgs& a) {
    SdlWindow::Options wo;
    wo.title = "tiles - calibration: tap on every click";
    auto host = DesktopHost::Open(wo);
    if (!host) Fail("cannot open a window: " + host.error() + " (try --headless --simulate-ms)", 3);
    Engine& engine = (*host)->engine();
    auto& audio = engine.GetSystem<AudioSystem>();
    // Done before the scene is built, so a machine without sound fails before the player is asked
    // to tap.
    if (auto st = UseSoundCard(audio); !st) Fail("no sound: " + st.error(), 3);
    Scene s = BuildScene(a);
    TapTiming results[2];
    for (int k = 0; k < 2; ++k) {
        s.step->withSound = k == 0;
        // The number announced includes the lead-in beats that come on top of those asked for: 20
        // plus kLeadIn by default.
        std::printf(k == 0 ? "Tap on every click (%d beats)...\n" : "Now tap on every flash (%d beats)...\n",
                    a.beats + CalibrationStep::kLeadIn);
        std::fflush(stdout);
        engine.Frame();
        s.step->Begin();
        DesktopHost::RunOptions loop;
        // Returning false ends the loop, so each round runs until the step is done.
        loop.afterFrame = [&] { return !s.step->done(); };
        (void)(*host)->Run(loop);
        // The loop also ends when the player closes the window. Without this check a half-finished
        // round would go on to Finish() and could be stored.
        if (engine.quitRequested()) Fail("closed before the end; nothing stored", 1);
        results[k] = s.step->taps;
    }
    Finish(a, results[0], results[1]);
}

}  // namespace

void AddCalibrateCommand(CLI::App& app) {
    // The callback holds a share of the arguments, which keeps them alive after this function
    // returns; the parser writes into them by reference.
    auto args = std::make_shared<CalibrateArgs>();
    CLI::App* cmd = app.add_subcommand(
        "calibrate",
        "Measure how late sound and picture reach you: tap along to a click track, then to a flash");
    cmd->add_option("--beats", args->beats, "Beats counted in each step (default 20)")
        ->check(CLI::Range(5, 200));
    cmd->add_option("--bpm", args->bpm, "Tempo of the click track (default 100)")
        ->check(CLI::Range(40.0, 240.0));
    // The range applies to values from the command line, so the NaN default passes through to
    // RunHeadless, which asks for the option.
    cmd->add_option("--simulate-ms", args->simulateMs,
                    "Headless: a simulated player who taps this many ms late on every beat")
        ->check(CLI::Range(-250.0, 250.0));
    cmd->add_flag("--json", args->json, "Print the result as one JSON object");
    cmd->callback([args] {
        if (GetAppOptions().headless)
            RunHeadless(*args);
        else
            RunWindow(*args);
    });
}
