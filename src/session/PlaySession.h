#pragma once
// The run a play screen plays, as the play screen sees it: the run's record, which the displays count
// into and read the song from, and the session steps of the play loop. The session service's run
// (SessionRun) and a run of the play screen on its own (LocalPlaySession) implement it.
#include "session/SessionGameData.h"

class PlaySession {
public:
    virtual ~PlaySession() = default;

    virtual SessionGameData& Record() = 0;
    // The start tile was released: play time back to 0, and the run counted where runs are counted
    // ("song_start", "song_start_count").
    virtual void OnSongStart() = 0;
    // Raw frame time while playing.
    virtual void AddPlayTime(float seconds) = 0;
    // Whether a miss may offer the free-revive overlay.
    virtual bool CanUseFreeRevive() = 0;
    // Spends free-revive items; never below 0. A run that offers none has none to spend.
    virtual void MinusFreeRevive(int32_t freeRevive) { (void)freeRevive; }
};
