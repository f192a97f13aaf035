/*
 * Runs the start-up sequence on top of the base screen manager. Awake and Start prepare the
 * manager and open the menu, then a coroutine holds back the session and location services until
 * the remote configuration and the menu are ready. Each wait has its own limit and they run in
 * turn, so both services are still started after roughly 5 + 3 = 8 seconds of frame time at worst.
 */
#include "app/InitGameManager.h"

#include "content/LocationService.h"
#include "content/RemoteConfigService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/FloatText.h"
#include "session/GameServices.h"
#include "ui/MenuScreen.h"
#include "ui/SceneConstant.h"

using platform::Log;
using platform::Time;

void InitGameManager::Awake() {
    loadingSceneName = SceneConstant::Loading;
    ScreenManager::Awake();
    if (platform::Engine* engine = platform::Engine::Current()) engine->targetFrameRate = 60;
}

void InitGameManager::Start() {
    ScreenManager::Start();
    // A manager that is not the instance stops here, so the menu load and the services' start are
    // not repeated.
    if (!IsTheInstance()) return;
    LoadMenu(SceneConstant::Menu);
    StartCoroutine(waitInit());
}

platform::Task InitGameManager::waitInit() {
    co_await platform::EndOfFrame{};
    RemoteConfigService* remote = RemoteConfigService::Instance;
    float timeOut = 0;
    float time = Time::realtimeSinceStartup;
    const bool isOffline = !platform::Http::IsInternetReachable();
    // No configured service, or one that cannot answer, is no reason to wait.
    while (!isOffline && timeOut < kRemoteConfigWait &&
           !(remote && (remote->initCompleted || remote->fetchUnavailable))) {
        timeOut += Time::deltaTime;
        co_await platform::EndOfFrame{};
    }
    if (timeOut >= kRemoteConfigWait) Log::Debug("-----> Fetch Firebase Remote config time out!");
    Log::Debug("-----> Finished fetch Firebase: " + platform::FloatToText(Time::realtimeSinceStartup - time));

    // The limit counter restarts, so a slow configuration does not eat into the menu's 3 seconds.
    timeOut = 0;
    time = Time::realtimeSinceStartup;
    while (!MenuScreen::loaded && timeOut < kMenuWait) {
        timeOut += Time::deltaTime;
        co_await platform::EndOfFrame{};
    }
    Log::Debug("-----> Finished load Menu: " + platform::FloatToText(Time::realtimeSinceStartup - time));

    if (GameServices* services = GameServices::instance) services->Init();
    if (LocationService* location = LocationService::Instance) location->Init();
}
