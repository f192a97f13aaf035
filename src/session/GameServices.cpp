#include "session/GameServices.h"

#include "content/BuiltinAssets.h"
#include "platform/core/Log.h"
#include "session/UserDataHelper.h"

void GameServices::OnSecondInstance() { platform::Log::Warning("GameServices should have only 1 instance!"); }

void GameServices::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
    catalogue.LoadBuiltins();
}

void GameServices::OnDestroy() { SingletonMono::OnDestroy(); }

void GameServices::Init() {
    if (!IsTheInstance()) return;
    ApplySongData([this] { isInitialized = true; });
}

void GameServices::ApplySongData(std::function<void()> Oncompleted) {
    if (!IsTheInstance()) return;
    catalogue.ApplySongData(*this, std::move(Oncompleted));
}

std::vector<SongDataModel> GameServices::GetNotPlayedSongs() const {
    const UserDataHelper* store = UserDataHelper::instance;
    if (!store || !store->IsInit || !store->user_data) return catalogue.GetNotPlayedSongs({});
    const std::shared_ptr<UserDataModel> profile = store->user_data;
    return catalogue.GetNotPlayedSongs([&profile](int32_t id) { return profile->HasPlayed(id); });
}
