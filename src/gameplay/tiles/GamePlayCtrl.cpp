#include "gameplay/tiles/GamePlayCtrl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gameplay/chart/GamePlayConfig.h"
#include "gameplay/hud/BonusController.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/themes/ThemeSetting.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileFreeRevive.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/PlaySession.h"

void GamePlayCtrl::OnInitSongFile(platform::AudioClipPtr clip) {
    if (audioPlayer) audioPlayer->OnInit(std::move(clip));
}

platform::Status GamePlayCtrl::OnInitMidiFile(std::span<const uint8_t> bytes, int32_t tickPerTileValue,
                                              bool isMidiSoundValue) {
    SongChart next;
    next.tilePerPixel = tilePerPixel;
    next.tickVariable = tickVariable;
    platform::Status built = next.Build(bytes, tickPerTileValue, isMidiSoundValue);
    if (built && next.list_group_notes.empty())
        built = platform::MakeError("no notes to play: no track has " +
                                    std::to_string(MidiData::kMinChartTrackNotes) + " notes or more");
    if (!built) {
        platform::Log::Error("MIDI file not loaded: " + built.error());
        return built;
    }
    static_cast<SongChart&>(*this) = std::move(next);
    OnNoteParsed.Raise(list_group_notes);
    return {};
}

void GamePlayCtrl::Awake() {
    if (instance && instance != this) platform::Log::Warning("GamePlayCtrl: there should be only one");
    instance = this;
    hitRule_ = [this](TileData& tile) { return CanHit(tile); };
    tileActives.reserve(GamePlayConfig::MAX_POOL_NOTES + 1);
}

void GamePlayCtrl::OnDisable() { ClearEvent(); }

void GamePlayCtrl::OnDestroy() {
    rewind_.Kill();
    ClearEvent();
    if (instance == this) instance = nullptr;
}

void GamePlayCtrl::InitEvent() {
    ClearEvent();
    TileData::OnTileTapped.Add(this, [this](TileData& tile) { OnTileTapped(tile); });
    TileData::OnTileStartUp.Add(this, [this] { OnTileStartUp(); });
    if (alignCamera)
        alignCamera->OnCameraHit.Add(this, [this](int32_t lane, platform::Vec3 p) { OnCameraHit(lane, p); });
}

void GamePlayCtrl::ClearEvent() {
    TileData::OnTileTapped.Remove(this);
    TileData::OnTileStartUp.Remove(this);
    if (alignCamera) alignCamera->OnCameraHit.Remove(this);
}

void GamePlayCtrl::OnGamePlayStart() {
    rewind_.Kill();
    tapTiming.Clear();
    musicFollowsChart = false;
    RecycleActives();
    gameState = GameState::Init;
    currentNoteData = 0;
    currentLane = 0;
    if (alignCamera) alignCamera->AlignCameraWithRatio(gameCamera);
    speedAddToLoop = 1.0f;
    currentLoop = 0;
    cameraSpeed = CameraSpeed();
    ReadCalibration();
    if (audioPlayer) audioPlayer->Scale(1.0f);
    if (themeSetting) themeSetting->OnInitTheme();
    if (tilePool) tilePool->CachePoolTileForNewGame(themeSetting ? themeSetting->currentTheme : nullptr);
    if (gameCamera) vecForwardCam = gameCamera->node()->position();
    InitEvent();
    AddTileStart();
}

void GamePlayCtrl::AddTileStart() {
    GetPosXLane(currentLane);
    TileData* start = tilePool ? static_cast<TileData*>(tilePool->GetTileStart()) : nullptr;
    if (!start || !alignCamera || !alignCamera->musicLine) return;
    start->node()->SetParent(tileActiveTf);
    start->node()->SetActive(true);
    const float hitY = alignCamera->musicLine->position().y;
    start->cameraTarget = gameCamera;
    start->CanHit = nullptr;
    start->tileDual = nullptr;
    start->OnInit({alignCamera->lanes[static_cast<size_t>(currentLane)], hitY - 0.5f * tilePerPixel, 0},
                  {alignCamera->linePadding, tilePerPixel}, nullptr, currentNoteData, currentLane);
}

void GamePlayCtrl::Pause() {
    gameState = GameState::Pause;
    musicFollowsChart = false;
    if (audioPlayer) audioPlayer->Pause();
}

void GamePlayCtrl::GameReady() { gameState = GameState::Ready; }

TileData* GamePlayCtrl::GetTileCurrentHit() const {
    for (TileData* tile : tileActives)
        if (!tile->isTapped) return tile;
    return nullptr;
}

bool GamePlayCtrl::CanHit(TileData& tile) const {
    if (gameState != GameState::Ready && gameState != GameState::Playing) return false;
    const TileData* current = GetTileCurrentHit();
    if (!current) return false;
    return current->note_index == tile.note_index || current->tileDual == &tile;
}

int64_t GamePlayCtrl::RowsSpawned() const {
    return static_cast<int64_t>(currentLoop) * static_cast<int64_t>(list_group_notes.size()) +
           currentNoteData;
}

void GamePlayCtrl::Update() {
    if (gameState != GameState::Playing) return;
    AddTileSyncMusic();
    LogicGamePlay();
    if (gameState != GameState::Playing) return;  // a miss: the rewind owns the camera now
    const double now = SongTime();
    vecForwardCam.y = CameraHeightAt(now);
    if (gameCamera) {
        platform::Vec3 drawn = vecForwardCam;
        drawn.y = CameraHeightAt(now + visualLead);
        gameCamera->node()->SetPosition(drawn);
    }
    if (session) session->AddPlayTime(platform::Time::deltaTime);
}

void GamePlayCtrl::AddTileSyncMusic() {
    const auto rows = static_cast<int32_t>(list_group_notes.size());
    constexpr auto kMax = GamePlayConfig::MAX_POOL_NOTES;
    // About half of the free places per frame: the count of live tiles is read again on every pass.
    for (int k = 0; k < kMax - static_cast<int>(tileActives.size()) && currentNoteData < rows; ++k) {
        const size_t before = tileActives.size();
        SpawnRow();
        if (tileActives.size() == before) return;  // the pool could make no tile
    }
}

void GamePlayCtrl::SpawnRow() {
    const NoteGroup& row = list_group_notes[static_cast<size_t>(currentNoteData)];
    if (!row.mainNote || !tilePool || !alignCamera) return;
    const NoteData& main = *row.mainNote;
    TileData* tile = IsShortTile(row) ? tilePool->GetTileShort() : tilePool->GetTileLong();
    if (!tile) return;
    tile->node()->SetParent(tileActiveTf);

    const float y = cameraSpeed * (main.timeAppear + GamePlayConfig::GAME_DELAY);
    TileData* last = tileActives.empty() ? nullptr : tileActives.back();
    const bool dual = last && std::fabs(y - last->GetHeight()) < 0.1f;
    if (dual) {
        tile->tileDual = last;
        last->tileDual = tile;
        GetDualTileLane(currentLane);
        // The partner takes the bonus tile's lane.
        if (bonusController && bonusController->IsActiveTileBonus() && bonusController->tileBonus &&
            (bonusController->tileBonus->noteData == last->noteData ||
             bonusController->tileBonus->noteData == &row))
            bonusController->RemoveBonusTile();
    } else {
        GetPosXLane(currentLane);
        tile->tileDual = nullptr;
    }
    tile->OnInit({alignCamera->lanes[static_cast<size_t>(currentLane)], y, 0},
                 {alignCamera->linePadding, SpawnHeight(row)}, &row, currentNoteData, currentLane);
    tile->cameraTarget = gameCamera;
    tile->CanHit = hitRule_;
    tileActives.push_back(tile);
    currentNoteData += 1;
    if (!dual && bonusController) bonusController->CheckBonusTile(*tile, currentNoteData, currentLane);
}

float GamePlayCtrl::SpawnHeight(const NoteGroup& row) const {
    return std::max(TileHeight(row), GamePlayConfig::MIN_TILE_LENGTH * tilePerPixel);
}

void GamePlayCtrl::LogicGamePlay() {
    if (!alignCamera || !alignCamera->bottom) return;
    const float bottomY = alignCamera->bottom->position().y;
    const float missY = bottomY - DrawLead();  // a miss counts on the song clock, not the drawing
    const auto rows = static_cast<int32_t>(list_group_notes.size());
    for (size_t i = 0; i < tileActives.size();) {
        TileData* tile = tileActives[i];
        if (tile->isTapped) {
            if (tile->GetTopTile() < bottomY) {
                tileActives.erase(tileActives.begin() + static_cast<std::ptrdiff_t>(i));
                // A partner left on the track must not point at a tile that will be reused.
                if (tile->tileDual && tile->tileDual->tileDual == tile) tile->tileDual->tileDual = nullptr;
                tile->tileDual = nullptr;
                tilePool->RecycleTile(tile);
                // The pass ends when its last tile has left, not merely the last row's: a chord's
                // other tile may still wait untapped, or a long tile still be held, and the jump back
                // would strand it above the new pass (its rows refused, the long tile never done).
                if (rows > 0 && currentNoteData >= rows && tileActives.empty()) NewLoop();
                continue;
            }
        } else if (tile->GetHeight() + tilePerPixel < missY) {
            if (!isAutoMode) {
                OnMissTile(*tile);
                return;
            }
            // The screen point of the bottom edge: a long tile's fill then follows the camera as a
            // held finger would.
            const platform::Vec3 bottomWorld = alignCamera->bottom->position();
            tile->OnTileTap(gameCamera ? gameCamera->WorldToScreenPoint(bottomWorld) : bottomWorld);
        }
        ++i;
    }
}

void GamePlayCtrl::NewLoop() {
    vecForwardCam.y = 0;
    // From the last frame's time, as the per-frame sum would add this frame at the new speed.
    AnchorCamera(platform::AudioSystem::Current().previousSongTime(), 0.0f);
    musicFollowsChart = false;  // the recording's tail plays on until row 0 comes round again
    currentNoteData = 0;
    currentLoop += 1;
    speedAddToLoop = std::min(speedAddToLoop + kSpeedStep, kMaxSpeedFactor);
    if (audioPlayer) audioPlayer->Scale(speedAddToLoop);
}

void GamePlayCtrl::OnTileStartUp() {
    gameState = GameState::Playing;
    if (gameCamera) vecForwardCam = gameCamera->node()->position();
    AnchorCamera(platform::AudioSystem::Current().previousSongTime(), vecForwardCam.y);
    if (session) session->OnSongStart();
}

void GamePlayCtrl::OnTileTapped(TileData& tile) {
    if (gameState == GameState::Playing && tile.noteData && tile.noteData->mainNote && cameraSpeed > 0) {
        // How far from the middle of its perfect window the tap came, in the player's milliseconds.
        lastTapSongTime = TapSongTime();
        const double centre = tile.noteData->mainNote->timeAppear +
                              GamePlayConfig::LIMIT_PERFECT / static_cast<double>(cameraSpeed);
        lastTapOffsetMs = (ChartTimeAt(lastTapSongTime) - centre) * 1000.0 / std::max(speedAddToLoop, 0.01f);
        tapTiming.Add(lastTapOffsetMs);
    }
    if (tile.note_index == 0 || gameState == GameState::Ready) SeekMusicToTileAndPlay(tile);
}

void GamePlayCtrl::SeekMusicToTileAndPlay(TileData& tile) {
    if (!tile.noteData || !tile.noteData->mainNote) return;  // the start tile
    if (gameCamera) vecForwardCam = gameCamera->node()->position();
    const double now = SongTime();
    double at = now + StartLead();
    if (gameState != GameState::Playing) {
        // Resuming from a standstill: the camera waits where it is until the music can be heard
        // from the chart time on the hit line.
        AnchorCamera(at, vecForwardCam.y);
    }
    gameState = GameState::Playing;
    if (!audioPlayer || cameraSpeed <= 0) return;
    // The recording starts from what is on the hit line, not from the tapped note: a late tap must
    // not leave the music late for the whole loop. An early tap waits for the note to arrive.
    const double note = tile.noteData->mainNote->timeAppear;
    double from = ChartTimeAt(at);
    if (from < note) {
        at += (note - from) / std::max(speedAddToLoop, 0.01f);
        from = note;
    }
    audioPlayer->PlayAt(from, at);
    musicFollowsChart = true;
}

void GamePlayCtrl::OnCameraHit(int32_t lane, platform::Vec3 p) {
    if (gameState != GameState::Playing) return;
    p.y += EventShift();  // where the touch was on the track when it happened
    TileData* current = GetTileCurrentHit();
    if (!current || p.y < current->GetHeight()) return;  // under the current tile: free
    TileData* target = nullptr;
    for (TileData* tile : tileActives)
        if (!tile->isTapped && p.y <= tile->GetTopTile()) {
            target = tile;
            break;
        }
    if (!target || lane == target->lane || lane < 0 || lane > 3) return;
    if (TileData* wrong = tilePool ? static_cast<TileData*>(tilePool->GetTileWrong()) : nullptr) {
        wrong->node()->SetParent(tileActiveTf);
        wrong->OnInit({alignCamera->lanes[static_cast<size_t>(lane)], target->GetHeight(),
                       target->node()->position().z},
                      current->sprite ? current->sprite->size : current->tileSize, current->noteData,
                      current->note_index, lane);
    }
    OnMissTile(*current);
}

void GamePlayCtrl::OnMissTile(TileData& tile) {
    Pause();
    OnMoveCameraToTile(tile);
    OnGameMissTile.Raise();
    if (session && tileFreeRevive && session->CanUseFreeRevive()) tileFreeRevive->UpdateTile(tile);
}

void GamePlayCtrl::OnMoveCameraToTile(TileData& tile) {
    if (!gameCamera) {
        GameReady();
        return;
    }
    platform::Node* cam = gameCamera->node();
    const float camY = cam->position().y;
    const float hitY = alignCamera && alignCamera->musicLine ? alignCamera->musicLine->position().y : camY;
    const float targetY = tile.GetHeight() + 0.5f * tilePerPixel + (camY - hitY);
    rewind_.Kill();
    rewind_ = platform::Tween::MoveY(cam, targetY, kRewindSeconds)
                  .SetEase(platform::Ease::OutQuad)
                  .OnComplete([this] { GameReady(); });
}

double GamePlayCtrl::SongTime() const { return platform::AudioSystem::Current().songTime(); }

void GamePlayCtrl::AnchorCamera(double songTime, float height) {
    anchorTime_ = songTime;
    anchorHeight_ = height;
}

float GamePlayCtrl::CameraHeightAt(double songTime) const {
    const double elapsed = std::max(0.0, songTime - anchorTime_);
    return anchorHeight_ + static_cast<float>(static_cast<double>(cameraSpeed * speedAddToLoop) * elapsed);
}

float GamePlayCtrl::DrawLead() const {
    if (gameState != GameState::Playing || !gameCamera) return 0.0f;
    return gameCamera->node()->position().y - vecForwardCam.y;
}

void GamePlayCtrl::ReadCalibration() {
    // The player's calibration (`tiles calibrate`, the settings): the sound's lateness comes off the
    // song clock, the picture's is drawn ahead. Bounded so a damaged setting cannot wreck a run.
    const auto ms = [](const char* key) {
        return std::clamp(static_cast<double>(platform::PlayerPrefs::GetFloat(key, 0.0f)), -300.0, 300.0);
    };
    platform::AudioSystem::Current().SetUserOffset(-ms(TapTiming::kAudioOffsetKey) / 1000.0);
    visualLead = ms(TapTiming::kVisualOffsetKey) / 1000.0;
}

float GamePlayCtrl::HitLineOffset() const {
    if (!gameCamera || !alignCamera || !alignCamera->musicLine) return 0.0f;
    return alignCamera->musicLine->position().y - gameCamera->node()->position().y;
}

double GamePlayCtrl::ChartTimeAt(double songTime) const {
    if (cameraSpeed <= 0) return 0;
    return static_cast<double>(CameraHeightAt(songTime) + HitLineOffset()) / cameraSpeed -
           GamePlayConfig::GAME_DELAY;
}

double GamePlayCtrl::TapSongTime() const {
    auto& audio = platform::AudioSystem::Current();
    const double stamp = platform::InputSystem::eventStamp;
    // Without a stamp the tap counts where the camera stands: at the last frame's time.
    return stamp > 0 ? audio.SongTimeAt(stamp) : audio.previousSongTime();
}

float GamePlayCtrl::EventShift() const {
    const double stamp = platform::InputSystem::eventStamp;
    if (!(stamp > 0) || gameState != GameState::Playing || !gameCamera) return 0.0f;
    return CameraHeightAt(TapSongTime()) - gameCamera->node()->position().y;
}

float GamePlayCtrl::JudgeLineHeight() const {
    if (!alignCamera || !alignCamera->musicLine) return std::numeric_limits<float>::infinity();
    return alignCamera->musicLine->position().y + EventShift();
}

double GamePlayCtrl::StartLead() const {
    // The command reaches the mixer at the end of this frame and must be fed through the music
    // group's pitch stage before it is heard; a sound card may have mixed one period ahead, and a
    // device that queues ahead (the browser's) or a sound server's buffer holds what is mixed already.
    auto& audio = platform::AudioSystem::Current();
    const int group = audioPlayer && audioPlayer->source && audioPlayer->source->outputAudioMixerGroup()
                          ? audioPlayer->source->outputAudioMixerGroup()->index()
                          : 0;
    return static_cast<double>(audio.core().groupLatencyFrames(group)) / audio.sampleRate() +
           audio.mixedAhead() + 2.0 * audio.device().callbackPeriod() + 1.0 / 60.0;
}

void GamePlayCtrl::RecycleActives() {
    if (!tilePool) return;
    for (TileData* tile : tileActives) {
        tile->tileDual = nullptr;
        tilePool->RecycleTile(tile);
    }
    tileActives.clear();
}
