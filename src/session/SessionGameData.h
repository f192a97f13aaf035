#pragma once
// The record of the run being played: what the play screen counts and the finish flow stores.
//
// The song is held by pointer, so code that only counts or draws needs no catalogue header;
// SongName() and SongId() read it.
#include <cstdint>
#include <memory>
#include <string>

#include "session/GameMode.h"

class SongDataModel;

class SessionGameData {
public:
    std::shared_ptr<const SongDataModel> song;
    int32_t score = 0;
    int32_t star = 0;  // 0-3 stars, 4-6 three stars and 1-3 crowns
    int32_t totalTile = 0;
    int32_t totalNote = 0;
    int32_t diamondCollected = 0;
    int32_t expCollected = 0;
    GameMode gameMode = GameMode::Normal;
    std::string placement;
    float playTime = 0.0f;  // seconds since the start tile
    int32_t continueCount = 0;
    int32_t perfectStreak = 0;
    // How early or late the run's taps came ("early 12 ms ± 18"), noted when the run ends.
    std::string tapTiming;
    // Set once the finished run has been applied to the profile, so it never is twice.
    bool rewarded = false;

    // A new run; the mode is set by whoever starts it, and totalNote is nobody's.
    void Clear();

    // The song's name and id; empty and 0 without a song.
    std::string SongName() const;
    int32_t SongId() const;
    std::string SongTheme() const;
    // The best score the player's profile holds for the song; 0 when never played or no profile.
    int32_t SongBestScore() const;
};
