/*
 * Turns a song ranking record into row texts, with the song's score shown, and leaves other
 * records to ReadFriend.
 */
#include "ui/leaderboard/ItemLeaderboardEachSong.h"

#include "online/EachSongPlayerModel.h"

std::optional<LeaderboardRow::Fill> ItemLeaderboardEachSong::Read(const IProfileModel& model) const {
    if (const auto* row = dynamic_cast<const EachSongPlayerModel*>(&model))
        return Fill{row->facebook_name.get(), std::to_string(row->score), LevelText(row->exp),
                    row->facebook_id.get()};
    return ReadFriend(model);
}
