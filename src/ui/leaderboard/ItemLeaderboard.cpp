/*
 * Turns a global ranking record into row texts, with total crowns as the score, and leaves other
 * records to ReadFriend.
 */
#include "ui/leaderboard/ItemLeaderboard.h"

#include "online/GlobalPlayerModel.h"

std::optional<LeaderboardRow::Fill> ItemLeaderboard::Read(const IProfileModel& model) const {
    if (const auto* row = dynamic_cast<const GlobalPlayerModel*>(&model))
        return Fill{row->facebook_name.get(), std::to_string(row->total_crown), LevelText(row->exp),
                    row->facebook_id.get()};
    return ReadFriend(model);
}
