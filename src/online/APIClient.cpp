/*
 * Sends requests as coroutines: Get and Post start a routine, which sends, waits until the request
 * is done, and hands its callback the body, or nullopt on failure. PostScoreToServer goes the same
 * way after storing the score in clientMe, the one entry kept between calls. Paths are appended to
 * url as they are, so url needs its final slash before the first request.
 */
#include "online/APIClient.h"

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"

#ifndef TILES_SCORE_SERVER
#define TILES_SCORE_SERVER "http://127.0.0.1:8090/"
#endif

using platform::Log;

namespace {
// A server that never answers must not keep a routine alive for ever.
constexpr float kTimeoutSeconds = 15;

// An empty address stays empty instead of becoming a bare slash.
std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}
}  // namespace

std::string APIClient::DefaultUrl() {
    const std::string env = platform::EnvText("TILES_SCORE_SERVER_URL");
    return WithSlash(env.empty() ? TILES_SCORE_SERVER : env);
}

void APIClient::Awake() {
    SingletonMono::Awake();
    // An address set beforehand wins and is used as it stands; only the default gets its slash
    // added.
    if (IsTheInstance() && url.empty()) url = DefaultUrl();
}

void APIClient::SetClientData(const std::string& name, const std::string& sub) {
    // Starts the entry again with score 0; the next PostScoreToServer fills it in.
    clientMe = ClientInfo{GetID(), name, sub, 0};
}

std::string APIClient::GetID() { return platform::Storage::DeviceUniqueIdentifier(); }

void APIClient::PostScoreToServer(int32_t score) {
    if (!clientMe) clientMe = ClientInfo{};
    clientMe->score = score;
    Post("addme", platform::ToJsonText(*clientMe));
}

void APIClient::Get(const std::string& path, Completion onCompleted) {
    StartCoroutine(GetRoutine(path, std::move(onCompleted)));
}

void APIClient::Post(const std::string& path, const std::string& jsonData, Completion onCompleted) {
    StartCoroutine(PostRoutine(path, jsonData, std::move(onCompleted)));
}

// Path and callback are taken by value because the coroutine outlives the call that started it.
// The callback is called untested, so it must hold a function; PostRoutine accepts an empty one.
platform::Task APIClient::GetRoutine(std::string path, Completion onCompleted) {
    auto request = platform::HttpRequest::Get(url + path);
    request->SetTimeout(kTimeoutSeconds);
    request->Send();
    co_await platform::Done(*request);
    if (request->isNetworkError()) {
        Log::Debug(request->error());
        onCompleted(std::nullopt);
    } else if (request->isHttpError()) {
        // An error page is not a table: the screen keeps waiting as for no answer.
        Log::Debug("Error! data couldn't get. HTTP " + std::to_string(request->responseCode()));
        onCompleted(std::nullopt);
    } else if (request->isDone()) {
        onCompleted(request->text());
    } else {
        Log::Debug("Error! data couldn't get.");
        onCompleted(std::nullopt);
    }
}

platform::Task APIClient::PostRoutine(std::string path, std::string jsonData, Completion onCompleted) {
    // The JSON travels whole, as the value of one field named data.
    auto request = platform::HttpRequest::Post(url + path, {{"data", jsonData}});
    request->SetTimeout(kTimeoutSeconds);
    request->Send();
    co_await platform::Done(*request);
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Debug(request->isNetworkError()
                       ? request->error()
                       : "HTTP " + std::to_string(request->responseCode()) + " " + request->text());
        if (onCompleted) onCompleted(std::nullopt);
        co_return;
    }
    Log::Debug(request->text());
    if (onCompleted) onCompleted(request->text());
}
