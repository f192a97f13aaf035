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
#include "platform/core/SingletonMono.h"
#include "session/SessionGameData.h"
#include "session/SessionRun.h"

class GameServices : public platform::SingletonMono<GameServices> {
public:
    static constexpr const char* SONGLOCAL_KEY = SongCatalogue::SONGLOCAL_KEY;

    SongCatalogue catalogue;
    SessionGameData sessionData;  // the run being played; reused for every run
    SessionRun run{sessionData};  // what the play screen is built with
    bool isInitialized = false;

    void Awake() override;
    void OnDestroy() override;
    void OnSecondInstance() override;

    // Start-up: loads the catalogue, then finishes the session's own start-up.
    void Init();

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
};
