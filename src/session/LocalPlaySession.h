#pragma once
// The run of a play screen on its own (`tiles play`, tools, tests): a record of its own and no
// profile, so the run is not counted on the device and never offers a free revive.
#include "session/PlaySession.h"

class LocalPlaySession final : public PlaySession {
public:
    SessionGameData record;

    SessionGameData& Record() override { return record; }
    void OnSongStart() override { record.playTime = 0.0f; }
    void AddPlayTime(float seconds) override { record.playTime += seconds; }
    bool CanUseFreeRevive() override { return false; }
};
