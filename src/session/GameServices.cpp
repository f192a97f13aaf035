#include "session/GameServices.h"

#include "content/BuiltinAssets.h"
#include "platform/core/Log.h"

void GameServices::Awake() {
    if (instance) {
        platform::Log::Warning("GameServices should have only 1 instance!");
        idle_ = true;
        return;
    }
    instance = this;
    catalogue.LoadBuiltins();
}

void GameServices::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameServices::Init() {
    if (idle_) return;
    ApplySongData([this] { isInitialized = true; });
}

void GameServices::ApplySongData(std::function<void()> Oncompleted) {
    if (idle_) return;
    catalogue.ApplySongData(*this, std::move(Oncompleted));
}

std::vector<SongDataModel> GameServices::GetNotPlayedSongs() const {
    return catalogue.GetNotPlayedSongs(hasPlayed);
}
