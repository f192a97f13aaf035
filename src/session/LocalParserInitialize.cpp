/*
 * Starts the backend client once and sends it the ranking requests, handing each readable answer
 * to the caller on the main thread. Start() goes through Init(), which gives the client its
 * settings, and pause changes are passed on only after that. The two leaderboard getters build
 * their parameters and share CallRanking, which turns the answer into a typed record or throws
 * inside the dispatched step. UpdateBestScore calls the client directly, because nothing waits for
 * its answer.
 */
#include "session/LocalParserInitialize.h"

#include <stdexcept>
#include <utility>

#include "content/MainThread.h"
#include "online/EachSongPlayerModel.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"
#include "session/FacebookManager.h"
#include "session/UserDataHelper.h"

using platform::CloudAnswer;
using platform::CloudFunctions;
using platform::Json;
using platform::Log;

namespace {

// Reads a ranking answer on the main thread; an unreadable one fails the dispatched step, which the
// dispatcher reports as its warning.
template <class Record>
void CallRanking(const char* name, Json params, std::function<void(std::shared_ptr<Record>)> atc) {
    // Owns the callback, because CallRanking may have returned before the answer comes. name stays
    // a bare pointer, so a caller must pass text that outlives the request, as the string literals
    // here do.
    auto onMain = [name, atc = std::move(atc)](const CloudAnswer& answer) {
        if (!answer.ok()) throw std::runtime_error(std::string(name) + " failed: " + answer.error.message);
        auto record = std::make_shared<Record>();
        if (!answer.result->is_object())
            throw std::runtime_error(std::string(name) + ": answer is not an object");
        if (platform::Status s = platform::FromJson(*answer.result, *record); !s)
            throw std::runtime_error(std::string(name) + ": " + s.error());
        if (atc) atc(std::move(record));
    };
    CloudFunctions* client = CloudFunctions::Current();
    if (!client) {
        // Posted rather than run here, so a missing client fails in a dispatched step and not
        // inside the caller, with a text such as "GetGlobalRanking failed: no cloud client".
        gc::MainThread::Do([onMain] {
            CloudAnswer a;
            a.error.message = "no cloud client";
            onMain(a);
        });
        return;
    }
    client->CallFunction(name, std::move(params), [onMain = std::move(onMain)](CloudAnswer answer) {
        // The answer moves into the posted step, so it is still there after the client's own
        // callback has returned.
        gc::MainThread::Do([onMain, answer = std::move(answer)] { onMain(answer); });
    });
}

}  // namespace

void LocalParserInitialize::Awake() {
    if (instance && instance != this) {
        Log::Warning("LocalParserInitialize: there should be only one");
        return;
    }
    instance = this;
}

void LocalParserInitialize::OnDestroy() {
    // A duplicate never became the instance, so destroying it leaves the first component
    // registered.
    if (instance == this) instance = nullptr;
}

void LocalParserInitialize::Start() {
    if (isInit) return;
    Init();
    Log::Debug("device : " + platform::Storage::DeviceUniqueIdentifier());
}

void LocalParserInitialize::Init() {
    if (isInit) return;
    if (CloudFunctions* client = CloudFunctions::Current()) client->Initialize(settings);
    isInit = true;
}

void LocalParserInitialize::OnApplicationPause(bool paused) {
    if (!isInit) return;
    if (CloudFunctions* client = CloudFunctions::Current()) client->OnPause(paused);
}

void LocalParserInitialize::GetTopLeaderBoard(std::function<void(std::shared_ptr<CloudLeaderboard>)> atc) {
    int64_t ranking = 0;
    // Without a loaded profile the request still goes out, with a total_ranking of 0.
    if (UserDataHelper* store = UserDataHelper::instance; store && store->user_data)
        ranking = store->IsLogin() ? store->user_data->total_ranking : store->user_data->GetTotalRanking();
    Json params = Json::object();
    params["skip_index"] = int32_t{0};
    params["limit"] = int32_t{100};
    params["total_ranking"] = ranking;
    CallRanking<CloudLeaderboard>("GetGlobalRanking", std::move(params), std::move(atc));
}

void LocalParserInitialize::GetTopEachSongLeaderBoard(
    int32_t song_id, std::function<void(std::shared_ptr<CloudEachSongLeaderboard>)> atc) {
    Json params = Json::object();
    params["song_id"] = song_id;
    CallRanking<CloudEachSongLeaderboard>("GetEachSongRanking", std::move(params), std::move(atc));
}

void LocalParserInitialize::UpdateBestScore(int32_t songid, int32_t score) {
    if (score <= 0) return;
    UserDataHelper* store = UserDataHelper::instance;
    CloudFunctions* client = CloudFunctions::Current();
    // Rows are keyed by the linked account; without one there is nothing to rank.
    if (!store || !store->user_data || !client || store->user_data->facebook_id->empty()) return;
    EachSongPlayerModel row;
    row.exp = store->user_data->exp;
    row.facebook_id = store->user_data->facebook_id.get();
    row.facebook_name = store->user_data->facebook_name.get();
    row.score = score;
    row.isVip = 0;
    Json params = Json::object();
    params["song_id"] = songid;
    // The row travels as JSON text inside the parameters, not as a nested object.
    params["profile"] = platform::ToJsonText(row);
    // The backend checks that the row is the caller's own.
    if (FacebookManager* facebook = FacebookManager::instance)
        if (std::string token = facebook->AccessToken(); !token.empty())
            params["access_token"] = std::move(token);
    client->CallFunction("SongScoreUpdate", std::move(params), [](CloudAnswer) {});
}
