#pragma once
// A play screen on a headless engine: fixed 60 fps frames, scripted touches, a chart made row by
// row, and the counts a run produces.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gameplay/chart/NoteStore.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/themes/ThemeSetting.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/PlayScreen.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessWindow.h"
#include "platform/render/Screen.h"
#include "session/LocalPlaySession.h"

struct Row {
    float time;           // seconds
    int32_t ticks = 480;  // one tile length at the harness's timing
    bool withNotes = false;
    uint8_t pitch = 60;
};

struct PlayHarness {
    platform::Engine engine;
    platform::HeadlessWindow window;
    NoteStore notes;       // of the charts SetChart makes
    LocalPlaySession run;  // the run played unless the harness is given another
    PlayScreen screen;
    GamePlayCtrl* ctrl = nullptr;
    int tapped = 0, finished = 0, misses = 0, startUps = 0;

    explicit PlayHarness(uint32_t seed = 1, PlaySession* session = nullptr, int width = 540, int height = 960)
        : window(width, height) {
        platform::Screen::width = window.width();
        platform::Screen::height = window.height();
        // Input only: the tests read the scene, not pixels.
        engine.GetSystem<platform::InputSystem>().SetWindow(&window);
        platform::Random::InitState(seed);
        screen = PlayScreen::Build(session ? *session : run);
        ctrl = screen.ctrl;
        TileData::OnTileTapped.Add(this, [this](TileData&) { ++tapped; });
        TileData::OnTileFinished.Add(this, [this](TileData&) { ++finished; });
        TileData::OnTileStartUp.Add(this, [this] { ++startUps; });
        GamePlayCtrl::OnGameMissTile.Add(this, [this] { ++misses; });
    }
    ~PlayHarness() {
        TileData::OnTileTapped.Remove(this);
        TileData::OnTileFinished.Remove(this);
        TileData::OnTileStartUp.Remove(this);
        GamePlayCtrl::OnGameMissTile.Remove(this);
        engine.GetSystem<platform::InputSystem>().SetWindow(nullptr);
    }

    // 60 bpm, 480 ticks a quarter, 480 ticks a tile: the camera climbs 4.8 units (one tile) a second.
    void SetChart(const std::vector<Row>& rows, int32_t tickPerTile = 480) {
        ctrl->deltaTicksPerQuarterNote = 480;
        ctrl->bpm = 60;
        ctrl->tickPerTile = tickPerTile;
        ctrl->tickDuration = 1.0f / 480.0f;
        ctrl->list_group_notes.clear();
        for (const Row& r : rows) {
            NoteGroup row(r.withNotes);
            NoteData* note = notes.Add();
            note->pitch = r.pitch;
            note->timeAppear = r.time;
            note->totalTick = r.ticks;
            note->volume = 1.0f;
            note->duration = static_cast<float>(r.ticks) / 480.0f;
            row.mainNote = note;
            row.timeAppearGroup = r.time;
            if (r.withNotes) row.notes->push_back(note);
            ctrl->list_group_notes.push_back(std::move(row));
        }
    }
    // Rows one second apart from t = 0.
    void SetEvenChart(int rows, int32_t ticks = 480) {
        std::vector<Row> plan;
        for (int i = 0; i < rows; ++i) plan.push_back({static_cast<float>(i), ticks});
        SetChart(plan);
    }

    TileStart* startTile() const { return screen.pool->GetTileStart(); }
    platform::Camera* camera() const { return screen.camera; }
    AlignCamera* align() const { return screen.align; }
    float Bottom() const { return screen.align->bottom->position().y; }
    float HitLine() const { return screen.align->musicLine->position().y; }
    float CameraY() const { return screen.camera->node()->position().y; }

    platform::Vec2 ScreenOf(platform::Vec3 world) const {
        const platform::Vec3 s = camera()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The middle of a tile's first tile length, on screen.
    platform::Vec2 ScreenOf(const TileData& tile) const {
        const platform::Vec3 p = tile.node()->position();
        return ScreenOf(platform::Vec3(p.x, p.y + 2.4f, 0));
    }

    void Frame(int n = 1) { engine.RunFrames(n); }
    void RunSeconds(float s) { engine.RunSeconds(s); }

    // Starts the song and plays the start tile: press, a frame, release, a frame.
    void StartAndRelease() {
        ctrl->OnGamePlayStart();
        const platform::Vec2 p = ScreenOf(*startTile());
        window.Press(p.x, p.y);
        Frame();
        window.Release(p.x, p.y);
        Frame();
    }
    void Press(const TileData& tile, int id = 0) {
        const platform::Vec2 p = ScreenOf(tile);
        window.Press(p.x, p.y, id);
    }
    void Tap(const TileData& tile) {
        const platform::Vec2 p = ScreenOf(tile);
        window.Tap(p.x, p.y);
        Frame();
    }
    // A touch on the background at a world point.
    void TouchWorld(float x, float y) {
        const platform::Vec2 p = ScreenOf(platform::Vec3(x, y, 0));
        window.Tap(p.x, p.y);
        Frame();
    }
    // Frames until `done` holds, at most `limit`; false when it never did.
    template <class F>
    bool RunUntil(F done, int limit = 60 * 120) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    std::vector<int32_t> Lanes() const {
        std::vector<int32_t> out;
        for (TileData* t : ctrl->tileActives) out.push_back(t->lane);
        return out;
    }
};
