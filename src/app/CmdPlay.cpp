// `tiles play`: the play field on its own, for a MIDI file and optionally its recording. In a
// window the player taps or uses the lane keys; headless, `--auto` or `--demo` plays the song itself
// as fast as the machine allows and `--json` reports what happened.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "app/AppOptions.h"
#include "app/BuiltinSong.h"
#include "app/DesktopHost.h"
#include "app/FramePacer.h"
#include "app/TimingLog.h"
#include "content/RemoteConfigService.h"
#include "content/SongDataModel.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/themes/ThemeLibrary.h"
#include "gameplay/tiles/DemoPlayer.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/KeyboardLanes.h"
#include "gameplay/tiles/LaneTouch.h"
#include "gameplay/tiles/PlayScreen.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/AttachWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/midi/MidiFile.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Screen.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "platform/render/desktop/SdlWindow.h"
#include "platform/serial/FloatText.h"
#include "platform/serial/Json.h"
#include "platform/storage/File.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Storage.h"
#include "session/LocalPlaySession.h"

namespace {

// Filled by the parser and then completed by Run, which takes the details of a built-in song for
// whatever the user left out. The two Given flags are needed because a value alone cannot show
// whether it was typed: an explicit --tick-per-tile 48 must beat the built-in song's own value.
struct PlayArgs {
    int song = -1;  // a built-in song instead of a file; 0: the first one
    bool songGiven = false;
    std::string midi;
    std::string mp3;
    int tickPerTile = 48;
    bool tickPerTileGiven = false;
    bool autoMode = false;
    bool demo = false;  // every tile touched at its perfect moment, long tiles held to the end
    std::string keys;   // lane keys to store; empty: the stored ones
    float seconds = 0;  // 0: headless 30 s, windowed until closed
    bool json = false;
    uint32_t seed = 1;
    int width = 540, height = 960;
    std::string theme;        // empty: the default theme
    std::string title;        // the title card's song name; the file's name when empty
    std::string screenshot;   // headless: a PNG of the screen at screenshotAt
    float screenshotAt = -1;  // seconds after the start tile; < 0: the last frame
    std::string timingLog;    // CSV of the music against the tiles (TimingLog.h)
};

// Code 2 stands for bad arguments or unusable input files; callers pass 3 when a window, an output
// file or the play screen fails.
[[noreturn]] void Fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "tiles play: %s\n", message.c_str());
    throw CLI::RuntimeError(code);
}

// What a run did, counted from the game's own events.
struct RunCounts {
    int tilesTapped = 0;
    int longTilesFinished = 0;
    int misses = 0;

    // Handlers are registered under this object's address and capture it, so the object must stay
    // where it is after this call. The start tile raises the tap event too, and the cast keeps it
    // out of the count.
    void Listen() {
        TileData::OnTileTapped.Add(this, [this](TileData& t) {
            if (!dynamic_cast<TileStart*>(&t)) ++tilesTapped;
        });
        TileData::OnTileFinished.Add(this, [this](TileData& t) {
            if (dynamic_cast<TileLong*>(&t)) ++longTilesFinished;
        });
        GamePlayCtrl::OnGameMissTile.Add(this, [this] { ++misses; });
    }
    // The events are static and outlive the run; without the removal a later event would call into
    // a destroyed object.
    ~RunCounts() {
        TileData::OnTileTapped.Remove(this);
        TileData::OnTileFinished.Remove(this);
        GamePlayCtrl::OnGameMissTile.Remove(this);
    }
};

// Gathers the result from three places: the listeners' counts, the controller's state and the
// HUD's score. Call it after the last frame and while the play screen still exists.
platform::Json Report(const GamePlayCtrl& ctrl, const RunCounts& counts, const PlayHud& hud) {
    platform::Json j;  // keys in the documented order
    j["rowsSpawned"] = ctrl.RowsSpawned();
    j["tilesTapped"] = counts.tilesTapped;
    j["longTilesFinished"] = counts.longTilesFinished;
    j["loopsCompleted"] = ctrl.currentLoop;
    // The float's own digits (1.4, not 1.4000000953674316).
    j["speedFactor"] = platform::FloatAsShortDouble(ctrl.speedAddToLoop);
    j["misses"] = counts.misses;
    j["state"] = std::string(ToString(ctrl.gameState));
    j["score"] = hud.Score();
    j["bestPerfectStreak"] = hud.BestPerfectStreak();
    j["star"] = hud.Star();
    j["diamondCollected"] = hud.DiamondCollected();
    return j;
}

// Loads the song into a fresh play screen for `run` and shows the start tile.
PlayScreen LoadSong(const PlayArgs& a, LocalPlaySession& run, const std::string& midiBytes,
                    platform::AudioClipPtr recording) {
    // Seeded before the screen and the chart are set up, so the same seed and song give the same
    // lane choices.
    platform::Random::InitState(a.seed);
    // The built-in configuration sets the bonus chance and the perfect-bonus table, as on a first
    // start offline, whatever this machine has stored.
    platform::Node::Create("RemoteConfigService")
        ->AddComponent<RemoteConfigService>(RemoteConfigService::BuiltInOnly{});
    auto song = std::make_shared<SongDataModel>();
    // A song without a title is named after its file, without folder or extension:
    // "songs/waltz.mid" shows as "waltz".
    song->songName = a.title.empty() ? std::filesystem::path(a.midi).stem().string() : a.title;
    song->theme = a.theme;
    run.record.song = std::move(song);
    PlayScreen screen = PlayScreen::Build(run);
    screen.ctrl->isAutoMode = a.autoMode;
    // The demo player sits on the touch component's node and is given both pointers right away,
    // before any frame can run it.
    if (a.demo) {
        auto* demo = screen.touch->node()->AddComponent<DemoPlayer>();
        demo->ctrl = screen.ctrl;
        demo->touch = screen.touch;
    }
    // The pointer is passed on but not moved, because the test for sample mode below still needs
    // it.
    if (recording) screen.music->OnInit(recording);
    const auto* data = reinterpret_cast<const uint8_t*>(midiBytes.data());
    // The controller logs its reason for the game's error panel; here the one line below says it.
    platform::Log::SetPrinting(false);
    // The last argument is true when there is no recording, which makes the chart a sample-mode
    // one. Printing is switched back on before the result is checked, so a failure does not leave
    // the log silent.
    auto st = screen.ctrl->OnInitMidiFile(std::span(data, midiBytes.size()), a.tickPerTile, !recording);
    platform::Log::SetPrinting(true);
    if (!st) Fail(a.midi + ": " + st.error());
    screen.ctrl->OnGamePlayStart();
    // StartTilePoint and RunWindow use the start tile without a check of their own and rely on
    // this one.
    if (!screen.pool->GetTileStart()) Fail("the play screen has no start tile", 3);
    return screen;
}

// Finds where to press: the point half a tile height above the start tile's node, taken from world
// to screen coordinates by the play camera. It has to be called while the start tile is still
// there.
platform::Vec2 StartTilePoint(const PlayScreen& screen) {
    const TileStart* start = screen.pool->GetTileStart();
    const platform::Vec3 p = start->node()->position();
    const platform::Vec3 s = screen.camera->WorldToScreenPoint({p.x, p.y + start->GetSize().y * 0.5f, 0});
    return {s.x, s.y};
}

// The text line is read back from the same report as the JSON, so both forms give the same
// numbers; the text leaves out the score, streak, stars and diamonds.
void Print(const PlayArgs& a, const platform::Json& report) {
    if (a.json) {
        std::printf("%s\n", report.dump().c_str());
        return;
    }
    std::printf("%s: %d tiles tapped, %d long tiles held, %d loops, speed x%.1f, %d misses, %s\n",
                a.midi.c_str(), report["tilesTapped"].get<int>(), report["longTilesFinished"].get<int>(),
                report["loopsCompleted"].get<int>(), report["speedFactor"].get<float>(),
                report["misses"].get<int>(), report["state"].get<std::string>().c_str());
}

// Returns null when no log was asked for, and both callers test for that before closing it. It
// needs the controller and the music player, so it comes after LoadSong.
TimingLog* OpenTimingLog(const PlayArgs& a, PlayScreen& screen) {
    if (a.timingLog.empty()) return nullptr;
    auto* log = platform::Node::Create("TimingLog")->AddComponent<TimingLog>();
    if (auto st = log->Open(a.timingLog, *screen.ctrl, screen.music); !st) Fail(st.error(), 3);
    return log;
}

// Sets up the engine, input and listeners, loads the song, presses the start tile and then runs
// the asked number of seconds. The listeners are added before the song is loaded, so no event of
// the run is missed.
void RunHeadless(const PlayArgs& a, const std::string& midiBytes, platform::AudioClipPtr recording) {
    platform::Engine engine;  // fixed 60 fps steps, as fast as they run
    platform::HeadlessWindow window(a.width, a.height);
    // Touches only: nothing is drawn but the screenshot's frame.
    engine.GetSystem<platform::InputSystem>().SetWindow(&window);
    if (!a.screenshot.empty()) platform::InstallDesktopGraphics();
    // The window is given only to the input system at this point, so the screen size is set by
    // hand, and before the play screen is built.
    platform::Screen::width = window.width();
    platform::Screen::height = window.height();
    RunCounts counts;
    counts.Listen();
    LocalPlaySession run;
    PlayScreen screen = LoadSong(a, run, midiBytes, std::move(recording));
    TimingLog* timing = OpenTimingLog(a, screen);
    // Attaches the window for a single drawn frame, detaches it and hands it back to the input
    // system for touches. The frame also moves the game on by one step, which the timing below has
    // to allow for.
    auto shoot = [&] {
        platform::AttachWindow(engine, &window);
        engine.Frame();
        platform::AttachWindow(engine, nullptr);
        engine.GetSystem<platform::InputSystem>().SetWindow(&window);
        if (auto st = platform::SaveFramePng(window.device(), a.screenshot); !st)
            Fail(a.screenshot + ": " + st.error(), 3);
    };
    // At 0: the screen as the player first sees it, title card and start tile.
    const bool shootFirst = !a.screenshot.empty() && a.screenshotAt == 0;
    if (shootFirst) shoot();
    const platform::Vec2 p = StartTilePoint(screen);
    // Press and release are each followed by a frame, so the game sees the touch go down and come
    // up as two separate steps. These two frames come before the counted seconds.
    window.Press(p.x, p.y);
    engine.Frame();
    window.Release(p.x, p.y);
    engine.Frame();
    const float total = a.seconds > 0 ? a.seconds : 30.0f;
    if (!a.screenshot.empty() && !shootFirst) {
        // A time beyond the end is pulled back to the end, and without a time the end itself is
        // used: with a 30 s run, 40 becomes 30 and a negative value becomes 30.
        const float at = std::min(a.screenshotAt >= 0 ? a.screenshotAt : total, total);
        // Stops one frame early because shoot runs a frame itself. For a picture at 10 s of 30,
        // this runs about 9.983 s, the drawn frame brings it to 10, and 20 s remain. The max keeps
        // a time shorter than one frame from going negative.
        engine.RunSeconds(std::max(0.0f, at - 1.0f / 60.0f));
        shoot();
        engine.RunSeconds(std::max(0.0f, total - at));
    } else {
        engine.RunSeconds(total);
    }
    // Closed once the last frame has run, before the result is printed.
    if (timing) timing->Close();
    Print(a, Report(*screen.ctrl, counts, screen.hud));
    // The window is destroyed before the engine, so the input system must let go of it first.
    engine.GetSystem<platform::InputSystem>().SetWindow(nullptr);
}

// The windowed run paces itself by the display loop and ends when the window closes, on Escape, or
// when --seconds runs out.
void RunWindow(const PlayArgs& a, const std::string& midiBytes, platform::AudioClipPtr recording) {
    platform::SdlWindow::Options wo;
    wo.title = "tiles - " + a.midi;
    wo.width = a.width;
    wo.height = a.height;
    auto host = DesktopHost::Open(wo);
    if (!host) Fail("cannot open a window: " + host.error() + " (try --headless)", 3);
    // The engine belongs to the host, so the host has to outlive everything below that uses the
    // engine or its audio.
    platform::Engine& engine = (*host)->engine();
    auto& audio = engine.GetSystem<platform::AudioSystem>();
    // A missing sound card is reported but does not stop the run; the song can still be played in
    // silence.
    if (auto st = platform::UseSoundCard(audio); !st)
        std::fprintf(stderr, "tiles play: no sound (%s)\n", st.error().c_str());
    RunCounts counts;
    counts.Listen();
    LocalPlaySession run;
    PlayScreen screen = LoadSong(a, run, midiBytes, std::move(recording));
    TimingLog* timing = OpenTimingLog(a, screen);
    screen.keys->onBack = [&engine] { engine.Quit(); };
    TileStart* start = screen.pool->GetTileStart();
    using Clock = FramePacer::Clock;
    // Taken after loading, so the time spent on the song and the screen does not count towards
    // --seconds. It is wall-clock time, unlike the headless run, which counts game time.
    const auto begin = Clock::now();
    DesktopHost::RunOptions loop;
    loop.afterFrame = [&] {
        // Auto and demo play need no hands at all: the start tile goes by itself after a second.
        if ((a.autoMode || a.demo) && screen.ctrl->gameState == GameState::Init &&
            Clock::now() - begin > std::chrono::seconds(1)) {
            start->OnTileTap({});
            start->OnTileUp();
        }
        // Gives false, which ends the loop, only when a limit was set and has passed; with 0
        // seconds it is always true.
        return !(a.seconds > 0 && Clock::now() - begin >= std::chrono::duration<double>(a.seconds));
    };
    (void)(*host)->Run(loop);  // no screenshot asked for: nothing can fail
    if (timing) {
        timing->Close();
        // A measurement names what it measured.
        const double ahead = audio.mixedAhead() + audio.outputLatency();
        std::fprintf(
            stderr, "tiles play: sound through %s (%s thread), mixed %.1f ms before heard, %d underruns\n",
            audio.device().name().c_str(), audio.device().realtimeThread() ? "real-time" : "ordinary",
            ahead * 1000.0, audio.device().underruns());
    }
    Print(a, Report(*screen.ctrl, counts, screen.hud));
}

// Takes its own copy of the arguments, because a built-in song fills in the gaps. The cheap checks
// of the arguments come first, then the files are read and decoded, and only then does a run
// start.
void Run(PlayArgs a) {
    if (a.songGiven) {
        if (!a.midi.empty()) Fail("give a MIDI file or --song, not both");
        auto builtin = FindBuiltinSong(a.song);
        if (!builtin) Fail(builtin.error());
        a.midi = builtin->midiPath;
        // A recording, tile length or theme given on the command line wins over the built-in
        // song's; the title is always the song's own.
        if (a.mp3.empty()) a.mp3 = builtin->mp3Path;
        if (!a.tickPerTileGiven) a.tickPerTile = builtin->song.tickPerTile;
        a.title = builtin->song.songName.get();
        if (a.theme.empty()) a.theme = builtin->song.theme.get();
    } else if (a.midi.empty()) {
        Fail("give a MIDI file, or --song ID for a built-in song");
    }
    // 1 << 20 is the 1048576 in the message. The check comes after the built-in song is looked up,
    // so it covers that song's value too.
    if (a.tickPerTile < 1 || a.tickPerTile > 1 << 20) Fail("--tick-per-tile must be 1 to 1048576");
    const auto& themes = ThemeLibrary::ShippedThemes();
    // An unknown theme is only a warning: the name is passed on unchanged and the run continues.
    if (!a.theme.empty() && std::find(themes.begin(), themes.end(), a.theme) == themes.end()) {
        std::string names;
        for (const auto& t : themes) names += (names.empty() ? "" : ", ") + t;
        std::fprintf(stderr, "tiles play: warning: no theme \"%s\" (there are %s); playing the normal one\n",
                     a.theme.c_str(), names.c_str());
    }
    // The keys are parsed before they are stored, so a bad text ends the command and leaves the
    // stored keys as they were. LoadSong is called later, so this run already finds the new ones
    // in the preferences.
    if (!a.keys.empty()) {
        auto keys = KeyboardLanes::ParseKeys(a.keys);
        if (!keys) Fail("--keys: " + keys.error());
        platform::PlayerPrefs::SetString(KeyboardLanes::LANE_KEYS, a.keys);
        platform::PlayerPrefs::Save();
    }
    // Written as the negation of the valid range so that NaN fails as well; "seconds < 0 ||
    // seconds > 86400" would let it through.
    if (!(a.seconds >= 0 && a.seconds <= 24 * 3600)) Fail("--seconds must be 0 to 86400");
    if (!a.screenshot.empty() && !GetAppOptions().headless) Fail("--screenshot needs --headless");
    // Any negative time passes and means the last frame, which is also the default of -1.
    if (!(a.screenshotAt < 0 || a.screenshotAt <= 24 * 3600)) Fail("--screenshot-at must be 0 to 86400");
    auto midi = platform::File::ReadAll(a.midi, platform::MidiFile::kMaxFileBytes);
    if (!midi) Fail(a.midi + ": " + midi.error());
    // Installed before the recording is decoded below and before either kind of run starts.
    platform::InstallDesktopAudio(platform::Storage::DataDir());
    platform::AudioClipPtr recording;
    // Without a recording the clip stays null, and that null is what LoadSong takes as sample
    // mode. A file that cannot be decoded ends the command instead of falling back to samples.
    if (!a.mp3.empty()) {
        auto clip = platform::AudioDecoders::DecodeFile(a.mp3);
        if (!clip) Fail(a.mp3 + ": " + clip.error());
        recording = *clip;
    }
    if (GetAppOptions().headless)
        RunHeadless(a, *midi, std::move(recording));
    else
        RunWindow(a, *midi, std::move(recording));
}

}  // namespace

// The options write into one shared object, which the callbacks keep alive after this function
// returns.
void AddPlayCommand(CLI::App& app) {
    auto args = std::make_shared<PlayArgs>();
    CLI::App* cmd = app.add_subcommand(
        "play", "Play a song's chart: sample mode from the MIDI file alone, recording mode with --mp3");
    cmd->footer(
        "Keys in the window: D F J K touch the four lanes at the hit line (held keys hold long tiles;\n"
        "--keys changes and remembers them), Space presses the start tile, Escape leaves.");
    cmd->add_option("file", args->midi, "The song's MIDI file");
    // The each handler runs only when a value is given, and so records that the option was used,
    // whatever number was typed. Run needs this to refuse a file together with --song.
    cmd->add_option("--song", args->song,
                    "A built-in song by id (0: the first catalogue song) instead of a file")
        ->each([args](const std::string&) { args->songGiven = true; });
    cmd->add_option("--mp3", args->mp3,
                    "The song's recording; without it each tapped row plays piano samples");
    cmd->add_option("--tick-per-tile", args->tickPerTile,
                    "MIDI ticks in one tile length (default 48, or the built-in song's)")
        ->each([args](const std::string&) { args->tickPerTileGiven = true; });
    cmd->add_flag("--auto", args->autoMode,
                  "Tap every tile that would be missed, as it leaves the screen (collects bonus tiles too)");
    cmd->add_flag("--demo", args->demo,
                  "Touch every tile at its perfect moment and hold long tiles to their end");
    cmd->add_option("--keys", args->keys,
                    "Four lane keys, left to right (default DFJK); stored for later runs");
    cmd->add_option("--seconds", args->seconds,
                    "Seconds of game time to play (headless default 30; in a window: until closed)");
    cmd->add_option("--seed", args->seed, "Seed of the lane choices (default 1)");
    // The width and height limits are enforced during parsing; the seconds, tile length and keys
    // are checked in Run.
    cmd->add_option("--width", args->width, "Window width in pixels")->check(CLI::Range(16, 8192));
    cmd->add_option("--height", args->height, "Window height in pixels")->check(CLI::Range(16, 8192));
    cmd->add_option("--theme", args->theme, "Theme to dress the play screen in (default: normal)");
    cmd->add_option("--screenshot", args->screenshot,
                    "Headless: save a PNG of the screen (the last frame, or the one at --screenshot-at)");
    cmd->add_option("--screenshot-at", args->screenshotAt,
                    "Seconds of play before the screenshot (default: the end of the run; 0: before the "
                    "start tile is released)");
    cmd->add_option("--timing-log", args->timingLog,
                    "Write a CSV of the chart time on the hit line against the heard recording, per frame "
                    "and per tap (columns: kind, frame, song_time_s, chart_time_s, heard_s, difference_ms, "
                    "tap_offset_ms, judgement)");
    cmd->add_flag("--json", args->json, "Print the run's counts as one JSON object");
    cmd->callback([args] { Run(*args); });
}
