#pragma once
// `tiles play --timing-log FILE.csv`: how the music and the tiles line up, frame by frame and tap by
// tap, for measuring the game against the sound card. Columns:
//   kind           frame | tap | miss
//   frame          the engine's frame count
//   song_time_s    the song clock (frame rows: the frame's time; tap rows: the tap's own time)
//   chart_time_s   the chart time on the hit line at that song time (a note's timeAppear)
//   heard_s        where the recording is heard at that moment by the sound card's own reports,
//                  without the clock's smoothing: the played position where the device reports one
//                  (PulseAudio, the browser), else its recent callbacks carried forward (empty while it
//                  is silent, paused, or playing its tail after a loop's last row, before row 0 starts
//                  it again)
//   difference_ms  chart_time_s - heard_s in ms (empty when heard_s is)
//   tap_offset_ms  tap rows: how late (positive) or early the tap came against the middle of its
//                  perfect window (the tile's first length centred on the hit line), in real ms
//   judgement      tap rows: perfect | good
#include <cstdio>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Expected.h"

class GamePlayCtrl;
class AudioPlayer;
class TileData;

class TimingLog : public platform::Component {
public:
    ~TimingLog() override;
    platform::Status Open(const std::string& path, GamePlayCtrl& ctrl, AudioPlayer* music);
    // One frame row, once the camera has moved.
    void LateUpdate() override;
    void OnDestroy() override { Close(); }
    void Close();

private:
    void OnTap(TileData& tile);
    void OnMiss();

    std::FILE* file_ = nullptr;
    GamePlayCtrl* ctrl_ = nullptr;
    AudioPlayer* music_ = nullptr;
};
