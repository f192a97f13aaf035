#pragma once
// The long-lived session service. Its catalogue half (the songs, their tabs and the built-in files)
// lives in `catalogue`; the session half (runs, rewards, the profile events) sits beside it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/SongCatalogue.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SingletonMono.h"
#include "session/GameMode.h"
#include "session/SessionGameData.h"
#include "session/SessionRun.h"

// Declared for the profile events; the event itself carries no argument.
enum class ProfileChangeType : int32_t {
    SongData = 0,
    UserData = 1,
    Other = 2,
};

class GameServices : public platform::SingletonMono<GameServices> {
public:
    static constexpr const char* SONGLOCAL_KEY = SongCatalogue::SONGLOCAL_KEY;
    static constexpr const char* LASTSONGPLAYED_KEY = "LASTSONGPLAYED";

    // The profile changed; listeners re-read it.
    static inline platform::Event<> OnGameProfileChange;
    // A screen's name, for the menu bar.
    static inline platform::Event<const std::string&> OnSceneViewChanged;

    SongCatalogue catalogue;
    SessionGameData sessionData;  // the run being played; reused for every run
    SessionRun run{sessionData};  // what the play screen is built with
    std::shared_ptr<const SongDataModel> lastSongPlayed;
    int32_t totalSongPlay = 0;  // runs finished since the app started
    bool isInitialized = false;

    void Awake() override;
    void OnDestroy() override;
    void OnSecondInstance() override;
    void OnApplicationPause(bool paused) override;

    // Start-up: loads the catalogue, then the profile, then opens the first screen.
    void Init();
    void ApplyGameProfile();
    // True when it started the tutorial run.
    bool PlayFirstSong();

    // Runs.
    void PlayGame(std::shared_ptr<const SongDataModel> song, GameMode gameMode, const std::string& placement);
    void PlayChallengeMode(int32_t idSong);
    void GoHome();
    void FinishGame();
    void RewardWhenGameFinish();
    std::shared_ptr<const SongDataModel> GetLastSongPlayed();

    // Wallet.
    void SongBuy(const SongDataModel& song, const std::string& placement);
    void RewardAdDiamonds(int32_t diamond);
    void RewardAdLife();
    void RewardAdFreeRevive(int32_t freeRevive);
    void MinusDiamond(int32_t diamondMinus);
    void MinusFreeRevive(int32_t freeRevive);
    // From the second run started on this device on, while the profile holds a free-revive item.
    bool CanUseFreeRevive();
    // Announces a profile change once start-up is done; silent before.
    void UpdateGameProfile();

    // Catalogue half.
    void ApplySongData(std::function<void()> Oncompleted);
    const std::vector<SongDataModel>& songs() const { return catalogue.songs; }
    std::vector<std::string> GetAllLocationSong() const { return catalogue.GetAllLocationSong(); }
    const std::vector<SongDataModel>* GetSongDataWithLocation(const std::string& location) const {
        return catalogue.GetSongDataWithLocation(location);
    }
    const SongDataModel* GetSongModelWithId(int32_t id) const { return catalogue.GetSongModelWithId(id); }
    // Songs the live profile has not played; every song while no profile is loaded.
    std::vector<SongDataModel> GetNotPlayedSongs() const;
    std::shared_ptr<const std::string> TryGetEmbedData(const std::string& fileName) {
        return catalogue.TryGetEmbedData(fileName);
    }
    // Puts the built-in copy of a song file (named as the cache names it) into the cache, unless the
    // cache has it already: requests for it then find it offline too.
    void CacheEmbedFile(const std::string& fileName);

private:
    void CompleteStartUp();
};
