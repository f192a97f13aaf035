#pragma once
// The player profile: wallet, experience, best results and unlocked songs. Exactly one lives at run
// time, held by the profile store (UserDataHelper); everything else changes it in place. None of the
// operations saves or announces a change: the caller does.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"
#include "session/UserDataSong.h"
#include "session/UserProfile.h"

struct UserDataModel {
    static constexpr std::string_view kTypeName = "UserDataModel";

    platform::NullableText facebook_id;
    platform::NullableText facebook_name;
    platform::Nullable<UserProfile> profile = UserProfile{};
    platform::NullableText device_sync_name;
    platform::NullableText email;
    int32_t diamond = 10;
    int32_t total_tile = 0;
    int64_t exp = 0;
    platform::List<platform::Nullable<UserDataSong>> song_data =
        std::vector<platform::Nullable<UserDataSong>>{};
    platform::List<int32_t> song_buy = std::vector<int32_t>{};
    platform::List<int32_t> song_unlock_with_ads;
    platform::List<int32_t> favorite;
    int32_t index_update = 0;
    int32_t total_free_revive = 1;
    int64_t total_ranking = 0;
    int32_t total_star = 0;
    int32_t total_crown = 0;

    TILES_FIELDS(UserDataModel, facebook_id, facebook_name, profile, device_sync_name, email, diamond,
                 total_tile, exp, song_data, song_buy, song_unlock_with_ads, favorite, index_update,
                 total_free_revive, total_ranking, total_star, total_crown)
    bool operator==(const UserDataModel&) const = default;

    // A new player's profile. Its device_sync_name is set to this device's identifier on the
    // dispatcher's next pass, after whatever fills the record right after creating it; the posted
    // step holds the profile weakly, so a profile dropped before then is simply skipped.
    static std::shared_ptr<UserDataModel> Create();

    // Records a finished run: a new entry, or the stored best replaced unless the score is lower.
    void UpdateSongPlayed(int32_t id, int32_t score, int32_t star, int32_t totalTile);
    // The first entry for the song, or none.
    UserDataSong* GetSongPlayed(int32_t id);
    const UserDataSong* GetSongPlayed(int32_t id) const;
    bool HasPlayed(int32_t songId) const { return GetSongPlayed(songId) != nullptr; }
    // Distinct songs finished.
    int32_t GetTotalSongPlayed() const;
    void BuySong(int32_t idSong);
    bool isSongBought(int32_t id) const;
    // The level as a real number: its floor is the level shown, its fraction the progress bar.
    float TranslateEXPToLevel() const;
    // The level formula for any player's experience (ranking rows carry only the number).
    static float LevelOfExp(int64_t exp);
    // Experience plus 10000 for every crown; used for the global ranking while no account is linked.
    int64_t GetTotalRanking() const;

    // Copies a Facebook profile's identity in (nothing without one); the top-level email stays.
    // A template over the profile record so this layer needs no online header.
    template <class Profile>
    void AppendDataFacebook(const Profile* fBProfile) {
        if (!fBProfile) return;
        facebook_id = fBProfile->id;
        facebook_name = fBProfile->name;
        UserProfile& p = profile.edit();
        p.facebook_id = fBProfile->id;
        p.facebook_name = fBProfile->name;
        p.email = fBProfile->email;
    }
    // Forgets the Facebook identity; wallet, songs and experience stay.
    void UnlinkFB();
};
