/*
 * Steers the game session: start-up, starting and ending runs, and the profile changes that come
 * from rewards and purchases. Init() applies the catalogue, whose completion callback loads the
 * profile and opens either the first song or the home list. PlayGame() fills sessionData, and
 * RewardWhenGameFinish() later reads it to credit the profile. Profile changes live in memory, and
 * OnGameProfileChange tells listeners about them. The profile store and the screens are looked up
 * on each use, and code here copes with either being absent.
 */
#include "session/GameServices.h"

#include "content/BuiltinAssets.h"
#include "content/WebRequest.h"
#include "online/AnalyticHelper.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/GameConstant.h"
#include "session/SessionScreens.h"
#include "session/UserDataHelper.h"

using platform::Log;
using platform::PlayerPrefs;

namespace {

// Null without a store or a loaded profile. The pointer is borrowed from the store's shared_ptr,
// so use it at once and do not keep it.
UserDataModel* LiveProfile() {
    UserDataHelper* helper = UserDataHelper::instance;
    return helper ? helper->user_data.get() : nullptr;
}

// The five parameters "song_play" and "song_buy" share.
AnalyticParams SongParams(const SongDataModel& song, const std::string& placement) {
    return {"id",        int64_t{song.id},
            "name",      song.songName.get(),
            "type",      song.typeData.get(),
            "song_type", song.SongType(),
            "placement", placement};
}

}  // namespace

void GameServices::OnSecondInstance() { platform::Log::Warning("GameServices should have only 1 instance!"); }

void GameServices::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
    catalogue.LoadBuiltins();
}

void GameServices::OnDestroy() { SingletonMono::OnDestroy(); }

void GameServices::Init() {
    if (!IsTheInstance()) return;
    ApplySongData([this] { CompleteStartUp(); });
}

// The profile comes first because PlayFirstSong() looks at its songs. isInitialized is set last:
// until then UpdateGameProfile() stays silent, which is why the event is raised directly here.
void GameServices::CompleteStartUp() {
    ApplyGameProfile();
    if (!PlayFirstSong()) GoHome();
    OnGameProfileChange.Raise();
    isInitialized = true;
}

void GameServices::ApplySongData(std::function<void()> Oncompleted) {
    if (!IsTheInstance()) return;
    catalogue.ApplySongData(*this, std::move(Oncompleted));
}

std::vector<SongDataModel> GameServices::GetNotPlayedSongs() const {
    const UserDataHelper* store = UserDataHelper::instance;
    // Without a loaded profile nobody can say what was played, so the catalogue gets an empty
    // function instead of a test.
    if (!store || !store->IsInit || !store->user_data) return catalogue.GetNotPlayedSongs({});
    // This copy of the shared_ptr keeps the profile alive while the catalogue calls the test
    // below.
    const std::shared_ptr<UserDataModel> profile = store->user_data;
    return catalogue.GetNotPlayedSongs([&profile](int32_t id) { return profile->HasPlayed(id); });
}

void GameServices::ApplyGameProfile() {
    UserDataHelper* helper = UserDataHelper::instance;
    if (!helper) {
        Log::Warning("GameServices: no profile store in the scene");
        return;
    }
    helper->Init();
}

// Returns true when it has opened the tutorial run, which tells start-up not to go to the home
// list.
bool GameServices::PlayFirstSong() {
    if (PlayerPrefs::GetInt(GameConstant::FIRST_TIME_TUTORIAL, 0) > 0) return false;
    // Leaves before the flag is set, so a start with no songs does not use up the tutorial.
    if (catalogue.songs.empty()) return false;
    // A profile that already has songs belongs to a returning player, even if the preference was
    // lost.
    if (const UserDataModel* profile = LiveProfile(); profile && !profile->song_data->empty()) return false;
    PlayGame(std::make_shared<SongDataModel>(catalogue.songs.front()), GameMode::Normal, "tutorial");
    PlayerPrefs::SetInt(GameConstant::FIRST_TIME_TUTORIAL, 1);
    PlayerPrefs::Save();
    return true;
}

void GameServices::PlayGame(std::shared_ptr<const SongDataModel> song, GameMode gameMode,
                            const std::string& placement) {
    // Must come before the assignments, or it would wipe the new run's data.
    sessionData.Clear();
    sessionData.song = std::move(song);
    sessionData.gameMode = gameMode;
    sessionData.placement = placement;
    if (SessionScreens* screens = SessionScreens::current) {
        screens->HideMenu();
        screens->ChangeScreen(SessionScreens::Screen::GamePlay);
    }
    // `song` was moved from above, so the event has to read sessionData.song. A null song still
    // changes the screen but logs nothing.
    if (sessionData.song)
        AnalyticHelper::Log(AnalyticHelper::EventName::SONG_PLAY, SongParams(*sessionData.song, placement));
}

void GameServices::PlayChallengeMode(int32_t idSong) {
    const SongDataModel* song = GetSongModelWithId(idSong);
    // An unknown id falls back to the first song, so the challenge fails only when the catalogue
    // is empty.
    if (!song && !catalogue.songs.empty()) song = &catalogue.songs.front();
    if (!song) {
        Log::Warning("GameServices: no song to play in challenge mode");
        return;
    }
    // `song` points to an entry the catalogue owns; the run gets its own copy and does not depend
    // on that entry staying in place.
    PlayGame(std::make_shared<SongDataModel>(*song), GameMode::Challenge, "challenge");
}

void GameServices::GoHome() {
    if (SessionScreens* screens = SessionScreens::current)
        screens->ChangeScreen(SessionScreens::Screen::Songlist);
}

void GameServices::FinishGame() {
    if (SessionScreens* screens = SessionScreens::current)
        screens->ChangeScreen(SessionScreens::Screen::Result, [] {
            // Runs when the screen change calls back, by which time the screens may have been
            // replaced or removed, hence the second lookup.
            if (SessionScreens* s = SessionScreens::current) s->ShowMenu();
        });
}

// Call once per finished run: sessionData is not cleared here, so a second call would add the same
// tiles, diamonds and experience again.
void GameServices::RewardWhenGameFinish() {
    UserDataModel* profile = LiveProfile();
    if (!profile) {
        Log::Warning("GameServices: a finished run with no profile to reward");
        return;
    }
    const SessionGameData& s = sessionData;
    profile->UpdateSongPlayed(s.SongId(), s.score, s.star, s.totalTile);
    profile->total_tile += s.totalTile;
    profile->diamond += s.diamondCollected;
    profile->exp += int64_t{s.expCollected};
    // Kept in memory only; OnApplicationPause() writes it to the preferences.
    lastSongPlayed = s.song;
    totalSongPlay += 1;
    UpdateGameProfile();
}

void GameServices::CacheEmbedFile(const std::string& fileName) {
    // A file already there is left alone, so the embedded copy never overwrites it.
    if (WebRequest::IsFileExist(fileName)) return;
    if (auto data = TryGetEmbedData(fileName)) WebRequest::SaveFile(*data, fileName);
}

// Tries the song in memory, then the stored one, then the catalogue's first. The result is null
// when nothing is stored or readable and the catalogue is empty, so callers must check. A song in
// memory counts only with an id above 0; otherwise the search runs again.
std::shared_ptr<const SongDataModel> GameServices::GetLastSongPlayed() {
    if (lastSongPlayed && lastSongPlayed->id > 0) return lastSongPlayed;
    const std::string stored = PlayerPrefs::GetString(LASTSONGPLAYED_KEY, "");
    if (stored.empty()) {
        lastSongPlayed =
            catalogue.songs.empty() ? nullptr : std::make_shared<SongDataModel>(catalogue.songs.front());
        return lastSongPlayed;
    }
    auto song = platform::FromJsonText<SongDataModel>(stored);
    if (song) {
        lastSongPlayed = std::make_shared<SongDataModel>(std::move(*song));
    } else {
        // A damaged preference must not leave the home list without a song.
        Log::Warning("GameServices: stored last song unreadable: " + song.error());
        lastSongPlayed =
            catalogue.songs.empty() ? nullptr : std::make_shared<SongDataModel>(catalogue.songs.front());
    }
    return lastSongPlayed;
}

void GameServices::SongBuy(const SongDataModel& song, const std::string& placement) {
    AnalyticHelper::Log(AnalyticHelper::EventName::SONG_BUY, SongParams(song, placement));
    UserDataModel* profile = LiveProfile();
    if (!profile) {
        Log::Warning("GameServices: no profile to buy a song with");
        return;
    }
    // Having exactly the price is enough: 50 diamonds buy a song of 50 and leave 0, while 49 open
    // the ad offer and change nothing.
    if (profile->diamond < song.typeValue) {
        if (SessionScreens* screens = SessionScreens::current) screens->OpenWatchAds();
        return;
    }
    profile->BuySong(song.id);
    profile->diamond -= song.typeValue;
    UpdateGameProfile();
}

void GameServices::RewardAdDiamonds(int32_t diamond) {
    if (UserDataModel* profile = LiveProfile()) profile->diamond += diamond;
    Log::Debug("Reward diamonds");
    UpdateGameProfile();
}

void GameServices::RewardAdLife() {
    Log::Debug("Reward life");
    UpdateGameProfile();
}

void GameServices::RewardAdFreeRevive(int32_t freeRevive) {
    if (UserDataModel* profile = LiveProfile()) profile->total_free_revive += freeRevive;
    UpdateGameProfile();
}

void GameServices::MinusDiamond(int32_t diamondMinus) {
    if (UserDataModel* profile = LiveProfile())
        profile->diamond = std::max(0, profile->diamond - diamondMinus);
}

void GameServices::MinusFreeRevive(int32_t freeRevive) { run.MinusFreeRevive(freeRevive); }

bool GameServices::CanUseFreeRevive() { return run.CanUseFreeRevive(); }

void GameServices::UpdateGameProfile() {
    if (isInitialized && OnGameProfileChange.Count() > 0) OnGameProfileChange.Raise();
}

// Does the same work on pausing and on resuming, as the argument is ignored.
void GameServices::OnApplicationPause(bool paused) {
    (void)paused;
    if (!IsTheInstance() || !isInitialized) return;
    UpdateGameProfile();
    // A song without a positive id is not stored, so the preference keeps the last valid one for
    // GetLastSongPlayed().
    if (lastSongPlayed && lastSongPlayed->id > 0)
        PlayerPrefs::SetString(LASTSONGPLAYED_KEY, platform::ToJsonText(*lastSongPlayed));
    // SetString() changes only memory; without this the song would be lost if the app is closed
    // while paused.
    PlayerPrefs::Save();
}
