/*
 * Connects a run to the device and the profile: starting a song reports it and raises a stored
 * counter, and that counter together with the profile's items decides whether a free revive may be
 * offered. Without a loaded profile none is offered or spent.
 */
#include "session/SessionRun.h"

#include <algorithm>

#include "content/SongDataModel.h"
#include "online/AnalyticHelper.h"
#include "platform/storage/PlayerPrefs.h"
#include "session/GameConstant.h"
#include "session/UserDataHelper.h"
#include "session/UserDataModel.h"

void SessionRun::OnSongStart() {
    if (!record_.song) return;
    record_.playTime = 0.0f;
    const SongDataModel& song = *record_.song;
    AnalyticHelper::Log(AnalyticHelper::EventName::SONG_START,
                        {"id", int64_t{song.id}, "name", song.songName.get(), "type", song.typeData.get(),
                         "song_type", song.SongType(), "placement", record_.placement});
    platform::PlayerPrefs::SetInt(GameConstant::SONG_START_COUNT,
                                  platform::PlayerPrefs::GetInt(GameConstant::SONG_START_COUNT, 0) + 1);
    platform::PlayerPrefs::Save();
}

bool SessionRun::CanUseFreeRevive() {
    const UserDataHelper* helper = UserDataHelper::instance;
    if (!helper || !helper->user_data) return false;
    // OnSongStart has already counted the current run, so the first run reads 1 and is refused,
    // while the second reads 2.
    return platform::PlayerPrefs::GetInt(GameConstant::SONG_START_COUNT, 0) > 1 &&
           helper->user_data->total_free_revive > 0;
}

void SessionRun::MinusFreeRevive(int32_t freeRevive) {
    UserDataHelper* helper = UserDataHelper::instance;
    if (!helper || !helper->user_data) return;
    int32_t& items = helper->user_data->total_free_revive;
    // Spending 3 with 1 left gives 0, not -2.
    items = std::max(0, items - freeRevive);
}
