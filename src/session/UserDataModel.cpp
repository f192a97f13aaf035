/*
 * Creates the profile and carries out its changes and queries on song results, unlocked songs,
 * level and ranking. Results live in one list searched from the front by song id, and the same
 * lookup decides whether a finished run adds an entry or overwrites one. Level and ranking are
 * worked out from the stored values on each call.
 */
#include "session/UserDataModel.h"

#include <algorithm>
#include <cmath>

#include "content/MainThread.h"
#include "platform/storage/Storage.h"

std::shared_ptr<UserDataModel> UserDataModel::Create() {
    auto model = std::make_shared<UserDataModel>();
    gc::MainThread::Do([weak = std::weak_ptr<UserDataModel>(model)] {
        if (auto m = weak.lock()) m->device_sync_name = platform::Storage::DeviceUniqueIdentifier();
    });
    return model;
}

void UserDataModel::UpdateSongPlayed(int32_t id, int32_t score, int32_t star, int32_t totalTile) {
    UserDataSong* song = GetSongPlayed(id);
    if (!song) {
        song_data.edit().push_back(UserDataSong{id, score, star, totalTile});
        return;
    }
    // An equal score still overwrites, so star and tiles come from the later run: 500 with 3
    // stars, then 500 with 2, leaves 2.
    if (score < song->score) return;
    song->score = score;
    song->star = star;
    song->total_tile = totalTile;
}

UserDataSong* UserDataModel::GetSongPlayed(int32_t id) {
    if (song_data.isNull()) return nullptr;
    for (auto& entry : song_data.edit())
        if (!entry.isNull() && entry->id == id) return &entry.edit();
    return nullptr;
}

const UserDataSong* UserDataModel::GetSongPlayed(int32_t id) const {
    for (const auto& entry : song_data.get())
        if (!entry.isNull() && entry->id == id) return &entry.get();
    return nullptr;
}

int32_t UserDataModel::GetTotalSongPlayed() const { return static_cast<int32_t>(song_data->size()); }

// Adds the id once however often it is called, and leaves the diamonds alone.
void UserDataModel::BuySong(int32_t idSong) {
    auto& bought = song_buy.edit();
    if (std::find(bought.begin(), bought.end(), idSong) == bought.end()) bought.push_back(idSong);
}

bool UserDataModel::isSongBought(int32_t id) const {
    const auto& bought = song_buy.get();
    return std::find(bought.begin(), bought.end(), id) != bought.end();
}

float UserDataModel::TranslateEXPToLevel() const { return LevelOfExp(exp); }

float UserDataModel::LevelOfExp(int64_t exp) {
    // Single precision, step by step, so levels match across devices.
    float x = static_cast<float>(exp);
    // With exp 140: 2, 8, 9, root 3, 4, and so level 2. No experience gives level 1.
    x = x / 70.0f;
    x = x * 4.0f;
    x = x + 1.0f;
    x = std::sqrt(x);
    x = x + 1.0f;
    return x * 0.5f;
}

int64_t UserDataModel::GetTotalRanking() const {
    int64_t crowns = 0;
    // Star values 5 and 6 count 2 and 3 crowns, so with exp 250 the total is 50250.
    for (const auto& entry : song_data.get())
        if (!entry.isNull() && entry->star >= 4) crowns += entry->star - 3;
    return crowns * 10000 + exp;
}

void UserDataModel::UnlinkFB() {
    facebook_id = "";
    facebook_name = "";
    UserProfile& p = profile.edit();
    p.facebook_id = "";
    p.facebook_name = "";
    p.email = "";
}
