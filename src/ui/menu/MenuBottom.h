#pragma once
// The bottom tab bar: song list, challenge and leaderboard tabs. Two two-state highlights show which
// tab is open; each tab changes screen at once, and a tab whose screen the game does not have yet
// does nothing.
#include "platform/core/Component.h"

class VisualState;

class MenuBottom : public platform::Component {
public:
    VisualState* songlistVS = nullptr;
    VisualState* challengeVS = nullptr;

    void Show(bool isSongList);
    void Hide();

    void OnSonglistTap();
    void OnChallengeTap();
    void OnLeaderboardClicked();

private:
    void Go(const char* analyticName, const char* screen);
};
