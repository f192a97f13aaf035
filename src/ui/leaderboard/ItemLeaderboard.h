#pragma once
// A row of the global list: a ranking row (crowns) or a friend.
#include "ui/leaderboard/LeaderboardRow.h"

class ItemLeaderboard : public LeaderboardRow {
protected:
    std::optional<Fill> Read(const IProfileModel& model) const override;
};
