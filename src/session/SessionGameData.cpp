/*
 * Resets the record between runs and answers questions about its song, falling back to empty text
 * or 0 when no song is set. The best score is not kept in the record but looked up in the player's
 * profile on each call.
 */
#include "session/SessionGameData.h"

#include "content/SongDataModel.h"
#include "session/UserDataHelper.h"

void SessionGameData::Clear() {
    song.reset();
    score = 0;
    star = 0;
    totalTile = 0;
    diamondCollected = 0;
    expCollected = 0;
    placement.clear();
    playTime = 0.0f;
    continueCount = 0;
    perfectStreak = 0;
    tapTiming.clear();
    // Reopens the record for rewarding, since it is reused for the next run.
    rewarded = false;
}

std::string SessionGameData::SongName() const { return song ? song->songName.get() : std::string(); }
int32_t SessionGameData::SongId() const { return song ? song->id : 0; }
std::string SessionGameData::SongTheme() const { return song ? song->theme.get() : std::string(); }

int32_t SessionGameData::SongBestScore() const {
    const UserDataHelper* helper = UserDataHelper::instance;
    if (!song || !helper || !helper->user_data) return 0;
    const UserDataSong* played = helper->user_data->GetSongPlayed(song->id);
    return played ? played->score : 0;
}
