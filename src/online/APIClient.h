#pragma once
// The score server's client: the player's own entry, and GET/POST routines that run on the
// engine's per-frame scheduler and hand the body (or none) to their callback.
#include <functional>
#include <optional>
#include <string>

#include "online/ChallengeData.h"
#include "platform/core/Coroutine.h"
#include "platform/core/SingletonMono.h"

class APIClient : public platform::SingletonMono<APIClient> {
public:
    using Completion = std::function<void(std::optional<std::string> body)>;

    std::optional<ClientInfo> clientMe;
    // The server's base address, ending with "/": $TILES_SCORE_SERVER_URL, else the build's setting.
    std::string url;

    void Awake() override;

    void SetClientData(const std::string& name, const std::string& sub);
    static std::string GetID();
    void PostScoreToServer(int32_t score);
    void Get(const std::string& path, Completion onCompleted);
    void Post(const std::string& path, const std::string& jsonData, Completion onCompleted = {});

    static std::string DefaultUrl();

private:
    platform::Task GetRoutine(std::string path, Completion onCompleted);
    platform::Task PostRoutine(std::string path, std::string jsonData, Completion onCompleted);
};
