#include "session/SessionRun.h"

#include "platform/storage/PlayerPrefs.h"
#include "session/GameConstant.h"
#include "session/UserDataHelper.h"
#include "session/UserDataModel.h"

void SessionRun::OnSongStart() {
    if (!record_.song) return;
    record_.playTime = 0.0f;
    // "song_start" is reported here once the analytics layer exists.
    platform::PlayerPrefs::SetInt(GameConstant::SONG_START_COUNT,
                                  platform::PlayerPrefs::GetInt(GameConstant::SONG_START_COUNT, 0) + 1);
    platform::PlayerPrefs::Save();
}

bool SessionRun::CanUseFreeRevive() {
    const UserDataHelper* helper = UserDataHelper::instance;
    if (!helper || !helper->user_data) return false;
    return platform::PlayerPrefs::GetInt(GameConstant::SONG_START_COUNT, 0) > 1 &&
           helper->user_data->total_free_revive > 0;
}
