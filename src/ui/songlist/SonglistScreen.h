#pragma once
// The "Songlist" screen: shows the menu bars whenever it becomes active and, once per process,
// considers asking the player to rate the game. Its music comes from the home list's last-played row.
#include "platform/screens/ScreenController.h"

class SonglistScreen : public platform::ScreenController {
public:
    // Stored-preference key of the rating answer: absent or negative until the player went to rate.
    static constexpr const char* KeyRate = "KeyRate";
    // Set once the prompt has been considered in this process.
    static inline bool isShowRate = false;

    static constexpr int kMinSongsFinished = 2;
    static constexpr int kMinRunsThisProcess = 3;

    void OnEnableFS() override;

private:
    void MaybeAskForRating();
};
