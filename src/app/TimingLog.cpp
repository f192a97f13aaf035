/*
 * Writes CSV rows for frames, taps and misses while a file is open. Open subscribes to the game's
 * static tap and miss events and Close unsubscribes, so OnTap and OnMiss use the file unchecked,
 * while LateUpdate has to test for it. The controller and the music player are borrowed and must
 * outlive the open log.
 */
#include "app/TimingLog.h"

#include <cmath>

#include "gameplay/hud/GUIScore.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"

TimingLog::~TimingLog() { Close(); }

platform::Status TimingLog::Open(const std::string& path, GamePlayCtrl& ctrl, AudioPlayer* music) {
    // Ends an earlier log first, so reopening neither leaks its file nor subscribes twice. If the
    // new file cannot be opened, nothing is subscribed.
    Close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return platform::MakeError("cannot write " + path);
    ctrl_ = &ctrl;
    music_ = music;
    std::fputs("kind,frame,song_time_s,chart_time_s,heard_s,difference_ms,tap_offset_ms,judgement\n", file_);
    // After the controller's own handler, so the tap's timing is already worked out.
    TileData::OnTileTapped.Add(this, [this](TileData& t) { OnTap(t); });
    GamePlayCtrl::OnGameMissTile.Add(this, [this] { OnMiss(); });
    return platform::Status::Ok();
}

void TimingLog::Close() {
    // Makes repeated calls harmless: OnDestroy and the destructor both come here.
    if (!file_) return;
    TileData::OnTileTapped.Remove(this);
    GamePlayCtrl::OnGameMissTile.Remove(this);
    std::fclose(file_);
    file_ = nullptr;
}

void TimingLog::LateUpdate() {
    if (!file_ || ctrl_->gameState == GameState::Init) return;
    auto& audio = platform::AudioSystem::Current();
    const double t = audio.songTime();
    const double chart = ctrl_->ChartTimeAt(t);
    // Heard: where the recording is now by the device's own word: the played position where it
    // reports one, else its latest callbacks carried forward.
    const double played = audio.playedSongTime();
    // NaN means the device reports no played position, so the raw clock is used. Without a music
    // player the result is -1, which counts as nothing heard.
    const double heard = music_ ? music_->HeardAt(std::isnan(played) ? audio.rawSongTime() : played) : -1;
    // A positive difference means the chart is ahead: chart 12.050 and heard 12.030 give 20 ms.
    // The other branch leaves those columns empty but keeps all eight.
    if (heard >= 0 && ctrl_->gameState == GameState::Playing && ctrl_->musicFollowsChart)
        std::fprintf(file_, "frame,%ld,%.6f,%.6f,%.6f,%.3f,,\n", platform::Time::frameCount, t, chart, heard,
                     (chart - heard) * 1000.0);
    else
        std::fprintf(file_, "frame,%ld,%.6f,%.6f,,,,\n", platform::Time::frameCount, t, chart);
}

void TimingLog::OnTap(TileData& tile) {
    // Start tiles and tiles without a main note are not judged notes, so they get no row.
    if (dynamic_cast<TileStart*>(&tile) || !tile.noteData || !tile.noteData->mainNote) return;
    const double t = ctrl_->lastTapSongTime;
    const bool perfect = GUIScore::IsPerfect(tile.GetHeight(), ctrl_->JudgeLineHeight());
    std::fprintf(file_, "tap,%ld,%.6f,%.6f,,,%.3f,%s\n", platform::Time::frameCount, t, ctrl_->ChartTimeAt(t),
                 ctrl_->lastTapOffsetMs, perfect ? "perfect" : "good");
}

void TimingLog::OnMiss() {
    std::fprintf(file_, "miss,%ld,%.6f,,,,,\n", platform::Time::frameCount,
                 platform::AudioSystem::Current().songTime());
}
