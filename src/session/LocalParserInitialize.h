#pragma once
// Start-up of the backend client, and the ranking requests the leaderboards send. The server
// address, app id and client key are settings of the build (platform::CloudSettings::FromBuild).
#include <cstdint>
#include <functional>
#include <memory>

#include "online/CloudEachSongLeaderboard.h"
#include "online/CloudLeaderboard.h"
#include "platform/core/Component.h"
#include "platform/services/CloudFunctions.h"

class LocalParserInitialize : public platform::Component {
public:
    static inline LocalParserInitialize* instance = nullptr;

    platform::CloudSettings settings = platform::CloudSettings::FromBuild();
    bool isInit = false;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // Initialises the backend client once with this component's settings.
    void Init();

    // Each call sends its own request; the callback runs on the main thread and only when the answer
    // could be read (a failed call is logged by the dispatcher).
    static void GetTopLeaderBoard(std::function<void(std::shared_ptr<CloudLeaderboard>)> atc);
    static void GetTopEachSongLeaderBoard(int32_t song_id,
                                          std::function<void(std::shared_ptr<CloudEachSongLeaderboard>)> atc);
    // Sends the player's score of a song; a score of 0 or less is not sent. The answer is ignored.
    static void UpdateBestScore(int32_t songid, int32_t score);
};
