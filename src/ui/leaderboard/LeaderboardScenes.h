#pragma once
// Registers the screens "Leaderboard" and "LeaderboardEachSong" (SceneConstant) and their row
// templates. The song screen takes the song (a SongDataModel, or a pointer to one) as its data.
void RegisterLeaderboardScenes();
void UnregisterLeaderboardScenes();
