// Cost of one frame of the play loop with the track full (15 live tiles), auto mode, no drawing; and
// the same with the demo player touching every tile through the input system.
#include <benchmark/benchmark.h>

#include <memory>

#include "gameplay/chart/NoteStore.h"
#include "gameplay/hud/GUIScore.h"
#include "gameplay/tiles/DemoPlayer.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/LaneTouch.h"
#include "gameplay/tiles/PlayScreen.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "session/LocalPlaySession.h"

namespace {

// Rows every quarter second, alternately one and two tile lengths: the track never runs dry. The
// demo's track has tiles of one length every half second, end to end in a lane at most, as a
// playable chart has them.
struct FullTrack {
    platform::Engine engine;
    LocalPlaySession run;
    PlayScreen screen;
    NoteStore notes;

    explicit FullTrack(bool demo = false) {
        platform::Screen::width = 540;
        platform::Screen::height = 960;
        platform::Random::InitState(1);
        screen = PlayScreen::Build(run);
        GamePlayCtrl* c = screen.ctrl;
        c->deltaTicksPerQuarterNote = 480;
        c->bpm = 60;
        c->tickPerTile = 480;
        c->isAutoMode = true;
        if (demo) {
            auto* player = screen.touch->node()->AddComponent<DemoPlayer>();
            player->ctrl = c;
            player->touch = screen.touch;
        }
        for (int i = 0; i < 20000; ++i) {
            NoteGroup row(false);
            NoteData* note = notes.Add();
            note->timeAppear = (demo ? 0.5f : 0.25f) * static_cast<float>(i);
            note->totalTick = demo ? 480 : i % 2 ? 960 : 480;
            row.mainNote = note;
            c->list_group_notes.push_back(std::move(row));
        }
        c->OnGamePlayStart();
        TileStart* start = screen.pool->GetTileStart();
        start->OnTileTap({});
        start->OnTileUp();
        engine.RunFrames(120);
    }
};

void BM_PlayLoopFrame(benchmark::State& state) {
    FullTrack t;
    for (auto _ : state) t.engine.Frame();
    state.counters["liveTiles"] = static_cast<double>(t.screen.ctrl->tileActives.size());
    state.counters["rowsSpawned"] = static_cast<double>(t.screen.ctrl->RowsSpawned());
}
BENCHMARK(BM_PlayLoopFrame);

void BM_PlayLoopControllerUpdate(benchmark::State& state) {
    FullTrack t;
    for (auto _ : state) t.screen.ctrl->Update();
    state.counters["liveTiles"] = static_cast<double>(t.screen.ctrl->tileActives.size());
}
BENCHMARK(BM_PlayLoopControllerUpdate);

void BM_PlayLoopFrameDemo(benchmark::State& state) {
    FullTrack t(true);
    for (auto _ : state) t.engine.Frame();
    state.counters["liveTiles"] = static_cast<double>(t.screen.ctrl->tileActives.size());
    state.counters["perfectStreak"] = static_cast<double>(t.screen.hud.score->PerfectStreak());
}
BENCHMARK(BM_PlayLoopFrameDemo);

}  // namespace
