/*
 * Links the live profile to its cloud copy, settles which of the two is kept, and uploads the live
 * one. A login runs from LogInWithFacebook through FBCallBack and LinkFacebookDataToParse to the
 * "Login" call, whose answer OnLoginAnswer judges on the main thread. The outcome is a kept local
 * profile, a taken cloud copy, or a question to the player whose reply comes later. Steps that
 * finish later look the store up again through UserDataHelper::instance and test alive_ before
 * using this object. index_update is the shared counter that tells how far the two copies are
 * apart.
 */
#include "session/ProfileSync.h"

#include <cstdint>
#include <utility>

#include "content/MainThread.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "session/UserDataHelper.h"

using platform::CloudAnswer;
using platform::CloudFunctions;
using platform::Json;
using platform::Log;

namespace {

// Calls a cloud function and hands the answer to the main thread; no client fails the call there too.
void Call(const std::string& name, Json params, std::function<void(CloudAnswer)> onMainThread) {
    CloudFunctions* client = CloudFunctions::Current();
    if (!client) {
        gc::MainThread::Do([done = std::move(onMainThread)] {
            CloudAnswer a;
            a.error.message = "no cloud client";
            done(a);
        });
        return;
    }
    // The lambda is mutable so that the callback can be moved on into the posted step; it can
    // therefore deliver one answer only.
    client->CallFunction(
        name, std::move(params), [done = std::move(onMainThread)](CloudAnswer answer) mutable {
            gc::MainThread::Do([done = std::move(done), answer = std::move(answer)] { done(answer); });
        });
}

void Answer(const ProfileCloud::ResponseCallback& callback, bool outcome) {
    if (callback) callback(outcome);
}

// The cloud copy as the live profile, one index lower so the next upload puts the two in step.
void TakeCloudCopy(UserDataHelper& store, const UserDataModel& cloudCopy) {
    // A copy of its own, so later changes to the live profile do not reach the cloud model held by
    // the answer.
    auto live = std::make_shared<UserDataModel>(cloudCopy);
    // With a cloud copy at 8 the live profile becomes 7, and UpdateData raises it to 8 again
    // before sending.
    live->index_update -= 1;
    store.user_data = std::move(live);
}

}  // namespace

void ProfileSync::AddToken(Json& params) const {
    // The backend checks it with the social network, so nobody links or overwrites another's copy.
    if (std::string token = facebook_.AccessToken(); !token.empty())
        params["access_token"] = std::move(token);
}

void ProfileSync::LogInWithFacebook(UserDataHelper& store, ResponseCallback callback) {
    (void)store;
    // The login may finish after this object or the passed store is gone, so the store is not
    // captured and the weak pointer is tested before any member is used.
    facebook_.FBLogin([this, alive = std::weak_ptr<char>(alive_), callback](const FBProfile* profile) {
        UserDataHelper* current = UserDataHelper::instance;
        if (!profile || alive.expired() || !current) {
            Answer(callback, false);
            return;
        }
        FBCallBack(*current, profile, callback);
    });
}

void ProfileSync::FBCallBack(UserDataHelper& store, const FBProfile* fBProfile, ResponseCallback callback) {
    // The account's data goes into the profile first, because the link step sends the whole
    // profile as it is then. A null profile skips this and still links.
    if (fBProfile && store.user_data) store.user_data->AppendDataFacebook(fBProfile);
    LinkFacebookDataToParse(store, std::move(callback));
}

void ProfileSync::LinkFacebookDataToParse(UserDataHelper& store, ResponseCallback callback) {
    if (!store.user_data) {
        Log::Error("error login parse");
        Answer(callback, false);
        return;
    }
    Json params = Json::object();
    params["user_data_raw"] = platform::ToJsonText(*store.user_data);
    AddToken(params);
    Call("Login", std::move(params),
         [this, alive = std::weak_ptr<char>(alive_),
          callback = std::move(callback)](const CloudAnswer& answer) {
             if (alive.expired()) return;
             OnLoginAnswer(answer, callback);
         });
}

void ProfileSync::OnLoginAnswer(const CloudAnswer& answer, const ResponseCallback& callback) {
    UserDataHelper* store = UserDataHelper::instance;
    CloudLoginModel cloud;
    // The order matters: the result is dereferenced only once the answer is known to be ok.
    bool readable =
        answer.ok() && answer.result->is_object() && platform::FromJson(*answer.result, cloud).ok();
    // Taking a copy the answer does not carry would replace the player's progress with a blank one.
    const bool needsCopy = cloud.result_code == CloudLoginModel::RESULT_HAS_ACCOUNT || !cloud.is_new;
    if (readable && needsCopy && !cloud.data) readable = false;
    if (!readable || !store || !store->user_data) {
        Log::Error("error login parse");
        Answer(callback, false);
        return;
    }
    // Refers into the profile that TakeCloudCopy replaces, so it must not be used after that call.
    UserDataModel& live = *store->user_data;

    if (cloud.result_code == CloudLoginModel::RESULT_HAS_ACCOUNT) {
        // Going to the background saves the profile before UpdateData raises the index. If the app
        // ends there, the disk holds 7 and the cloud 8 under the same device name, so the player
        // is not asked and the is_new test below decides. The index is widened to 64 bits before
        // the + 1 so that a narrower one cannot overflow.
        const bool sameDevice = int64_t{cloud.data->index_update} == int64_t{live.index_update} + 1 &&
                                cloud.data->device_sync_name.get() == live.device_sync_name.get();
        if (sameDevice) {
            Log::Error("Sync cung 1 device");
        } else {
            // Shared with the popup's callback, since the reply may come after the local cloud
            // model is gone.
            auto cloudCopy = cloud.data;
            auto onAnswer = [alive = std::weak_ptr<char>(alive_), cloudCopy, callback](bool confirmed) {
                UserDataHelper* current = UserDataHelper::instance;
                if (alive.expired() || !current) {
                    Answer(callback, false);
                    return;
                }
                if (confirmed) {
                    TakeCloudCopy(*current, *cloudCopy);
                    // Saved at once, without waiting for the autosave.
                    current->SaveLocal();
                    Answer(callback, true);
                } else {
                    // Declining keeps the live profile and drops its link to the account.
                    current->UnlinkFBAndParse();
                    Answer(callback, false);
                }
            };
            if (showConfirm) {
                showConfirm("NOTICE", "You have a acount in server.Do you want got it!!", onAnswer, true);
            } else {
                Log::Warning("cloud sync: no confirm popup to ask with; keeping the local profile");
                onAnswer(false);
            }
            return;
        }
    }

    // cloud.data is present in the else branch, because an answer that is not new and carries no
    // copy was refused above.
    if (cloud.is_new)
        Log::Debug("Is new user");
    else
        TakeCloudCopy(*store, *cloud.data);  // written by the next autosave
    Answer(callback, true);
}

void ProfileSync::UnlinkFBAndParse(UserDataHelper& store) {
    if (store.user_data) store.user_data->UnlinkFB();
    facebook_.FBLogOut();
}

void ProfileSync::UpdateData(UserDataHelper& store) {
    if (!store.IsLogin()) return;
    Log::Debug("update data");
    // Raised before the profile is turned into text, so the upload carries the new index.
    // IsLogin() has already made sure that user_data is set.
    store.user_data->index_update += 1;
    Json params = Json::object();
    params["user_data_raw"] = platform::ToJsonText(*store.user_data);
    AddToken(params);
    Call("UpdateUserData", std::move(params), [](const CloudAnswer&) {});
}
