#pragma once
// Names of the game's screens, each the name of a scene registered with the screen manager.
struct SceneConstant {
    static constexpr const char* Menu = "Menu";
    static constexpr const char* Loading = "Loading";
    static constexpr const char* GamePlay = "GamePlay";
    static constexpr const char* Songlist = "Songlist";
    static constexpr const char* RatePopUp = "PopUpRate";
    static constexpr const char* Result = "Result";
    static constexpr const char* Home = "Home";
    static constexpr const char* Challenge = "Challenge";
    static constexpr const char* PopUpChallenge = "PopUpChallenge";
    static constexpr const char* Leaderboard = "Leaderboard";
    static constexpr const char* LeaderboardEachSong = "LeaderboardEachSong";
};
