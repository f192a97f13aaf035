#pragma once
// The session service's run: the service's record, counted on the device when its song starts, with
// free revives from the player's profile.
#include "session/PlaySession.h"

class SessionRun final : public PlaySession {
public:
    explicit SessionRun(SessionGameData& record) : record_(record) {}

    SessionGameData& Record() override { return record_; }
    // With a song: play time to 0, "song_start" reported and "song_start_count" raised and saved.
    void OnSongStart() override;
    void AddPlayTime(float seconds) override { record_.playTime += seconds; }
    // From the second run started on this device on, while the profile holds a free-revive item.
    bool CanUseFreeRevive() override;
    // From the player's profile.
    void MinusFreeRevive(int32_t freeRevive) override;

private:
    SessionGameData& record_;
};
