#pragma once
// A row of a song's list: a song ranking row (score) or a friend.
#include "ui/leaderboard/LeaderboardRow.h"

class ItemLeaderboardEachSong : public LeaderboardRow {
protected:
    std::optional<Fill> Read(const IProfileModel& model) const override;
};
