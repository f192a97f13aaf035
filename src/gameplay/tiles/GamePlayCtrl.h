#pragma once
// The gameplay controller of the play screen. The chart half builds the song's chart from its MIDI
// file (the chart fields and rules come from SongChart, which also runs without an engine); the play
// half runs the song: lanes, start tile, spawning, judging, misses and loops.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "gameplay/chart/LaneRules.h"
#include "gameplay/chart/NoteGroup.h"
#include "gameplay/chart/SongChart.h"
#include "gameplay/sound/TapTiming.h"
#include "gameplay/tiles/GameState.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Expected.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace platform {
class Camera;
class Node;
}  // namespace platform
class AlignCamera;
class AudioPlayer;
class BonusController;
class PlaySession;
class ThemeSetting;
class TileData;
class TileFreeRevive;
class TilePool;

class GamePlayCtrl : public platform::Component, public SongChart {
public:
    // Raised once per built chart, with the finished rows.
    static inline platform::Event<const std::vector<NoteGroup>&> OnNoteParsed;

    // Hands the song's decoded recording to the music player.
    void OnInitSongFile(platform::AudioClipPtr clip);

    // Builds the chart from the song's MIDI bytes, then raises OnNoteParsed. On failure the reason is
    // logged and returned, the previous chart stays and the event is not raised. A file whose tracks
    // give no row at all (none has 10 notes) is a failure too: it would play an empty track for ever.
    platform::Status OnInitMidiFile(std::span<const uint8_t> bytes, int32_t tickPerTile, bool isMidiSound);

    // Play half.
    static inline GamePlayCtrl* instance = nullptr;
    // Every miss: a tile scrolled away untapped or a touch in a wrong lane.
    static inline platform::Event<> OnGameMissTile;

    static constexpr float kSpeedStep = 0.2f;       // speed factor added per loop
    static constexpr float kMaxSpeedFactor = 3.0f;  // reached after ten loops
    static constexpr float kRewindSeconds = 0.5f;   // camera rewind on a miss

    platform::Camera* gameCamera = nullptr;
    AlignCamera* alignCamera = nullptr;
    int32_t currentNoteData = 0;  // next row to place
    int32_t currentLane = 0;      // lane of the tile placed last
    float speedAddToLoop = 1.0f;
    int32_t currentLoop = 0;  // loops completed
    GameState gameState = GameState::Init;
    float cameraSpeed = 0.0f;  // world units per second at speed factor 1
    platform::Vec3 vecForwardCam;
    AudioPlayer* audioPlayer = nullptr;
    TilePool* tilePool = nullptr;
    ThemeSetting* themeSetting = nullptr;
    platform::Node* tileActiveTf = nullptr;
    std::vector<TileData*> tileActives;  // on the track, in placing order
    BonusController* bonusController = nullptr;
    TileFreeRevive* tileFreeRevive = nullptr;  // may be absent
    bool isAutoMode = false;                   // tiles tap themselves instead of being missed
    // The run played, given by the play screen; without one the loop skips its session steps.
    PlaySession* session = nullptr;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Starts a song whose chart is built: fits the lanes, dresses the pool, shows the start tile.
    void OnGamePlayStart();
    void Pause();
    void GameReady();
    float GetGameSpeed() const { return cameraSpeed * speedAddToLoop; }
    // Only the lowest untapped tile, or its dual partner, may be tapped, and only while Ready or
    // Playing.
    bool CanHit(TileData& tile) const;
    TileData* GetTileCurrentHit() const;
    void GetPosXLane(int32_t& lane) const { lane = LaneRules::NextLane(lane); }
    void GetDualTileLane(int32_t& lane) const { lane = LaneRules::DualLane(lane); }
    int32_t GetRandomLane(int32_t laneA, int32_t laneB) const { return LaneRules::RandomLane(laneA, laneB); }
    // The drawn and touchable height of a row's tile: its length, but never so thin that a finger
    // cannot take it (a note whose end is on its start would give a tile of no height).
    float SpawnHeight(const NoteGroup& row) const;

    // The camera follows the song clock (AudioSystem::songTime): its height is the Part-of-the-loop
    // sum `cameraSpeed x speed x time` taken from an anchor, so frame hitches and a sound card that
    // runs a little fast or slow never move the tiles against the music.
    double SongTime() const;
    float CameraHeightAt(double songTime) const;
    // The chart time (a note's timeAppear) standing on the hit line at that song time.
    double ChartTimeAt(double songTime) const;
    // The hit line's height at the moment of the input event being handled (its own time stamp),
    // else where it stands now. Taps are judged against this.
    float JudgeLineHeight() const;
    // The song time of the tap being handled: its stamp, else the last frame's time.
    double TapSongTime() const;
    // Every tap of the run while playing: how early or late against the middle of its perfect window
    // (for the result screen).
    TapTiming tapTiming{false};
    double lastTapSongTime = 0, lastTapOffsetMs = 0;
    // The recording was started from the hit line in this loop (not paused, not its tail after the
    // loop's last row).
    bool musicFollowsChart = false;
    // Seconds from a start request to the moment the recording can be heard from the requested place.
    double StartLead() const;
    // Seconds the picture is drawn ahead of the song clock: the display's calibrated delay (stored
    // preference, read at each song's start). Only the drawing leads; taps and misses are judged on
    // the song clock itself.
    double visualLead = 0;

    // Rows placed since the song started, over every loop.
    int64_t RowsSpawned() const;

    // Steps of a frame and the handlers, public for the play screen's tools and the tests.
    void AddTileStart();
    void AddTileSyncMusic();
    void LogicGamePlay();
    void NewLoop();
    void OnTileTapped(TileData& tile);
    void OnTileStartUp();
    void OnCameraHit(int32_t lane, platform::Vec3 worldPoint);
    void OnMissTile(TileData& tile);

private:
    void InitEvent();
    void ClearEvent();
    void SpawnRow();
    void RecycleActives();
    void OnMoveCameraToTile(TileData& tile);
    void SeekMusicToTileAndPlay(TileData& tile);
    void ReadCalibration();

    void AnchorCamera(double songTime, float height);
    float HitLineOffset() const;
    // How far the judging point moves for the event being handled (0 without a time stamp).
    float EventShift() const;
    // How far the drawn camera stands above the song clock's camera (the visual lead while playing).
    float DrawLead() const;

    std::function<bool(TileData&)> hitRule_;
    double anchorTime_ = 0;  // song time at which the camera stood at anchorHeight_
    float anchorHeight_ = 0;
    platform::TweenHandle rewind_;
};
