/*
 * Runs the social login as a chain of SDK callbacks. Awake() either starts the SDK or, when it is
 * already up, goes straight to login; a user found logged in after Init() is linked once the
 * profile store is ready. The SDK is looked up anew for each call and may be absent, so each use
 * checks for null. Callbacks that touch the manager hold a weak copy of alive_ and test it first.
 * Callers get a profile or friends list by pointer, with null meaning failure.
 */
#include "session/FacebookManager.h"

#include <utility>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/serial/Json.h"
#include "platform/social/SocialSdk.h"
#include "session/UserDataHelper.h"

using platform::Log;
using platform::SocialSdk;

platform::SocialSdk* FacebookManager::Sdk() { return SocialSdk::Current(); }

void FacebookManager::Awake() {
    SingletonMono::Awake();
    // A duplicate instance stops here, so the SDK is not started or logged in twice.
    if (!IsTheInstance()) return;
    SocialSdk* sdk = Sdk();
    if (sdk && sdk->IsInitialized()) {
        sdk->ActivateApp();
        FBLogin(nullptr);
    } else {
        Init();
    }
}

void FacebookManager::OnDestroy() {
    alive_ = std::make_shared<char>();  // answers still on their way find the old token expired
    SingletonMono::OnDestroy();
}

bool FacebookManager::IsLoggedIn() const {
    SocialSdk* sdk = Sdk();
    return sdk && sdk->IsLoggedIn();
}

std::string FacebookManager::AccessToken() const {
    SocialSdk* sdk = Sdk();
    return sdk ? sdk->AccessToken() : std::string();
}

void FacebookManager::Init() {
    SocialSdk* sdk = Sdk();
    if (!sdk) {
        Log::Warning("FacebookManager: no social SDK is installed");
        return;
    }
    sdk->Init(
        [this, alive = std::weak_ptr<char>(alive_)] {
            if (!alive.expired()) OnInitSuccess();
        },
        nullptr);
}

void FacebookManager::OnInitSuccess() {
    if (IsLoggedIn()) StartCoroutine(WaitAndLink());
}

// The SDK may be ready before the local profile is. The loop checks once per frame, as linking
// needs a store that has finished loading.
platform::Task FacebookManager::WaitAndLink() {
    while (!UserDataHelper::instance || !UserDataHelper::instance->IsInit) co_await platform::NextFrame{};
    GetInfoFacebookProfile([this, alive = std::weak_ptr<char>(alive_)](const FBProfile* profile) {
        if (alive.expired()) return;
        // The store is fetched again because it may have gone during the request. A null profile
        // is passed on, so the store hears about a failed read as well.
        if (UserDataHelper* store = UserDataHelper::instance)
            store->FBCallBack(profile, OnLinkFacebookDataToParse);
    });
}

// `callBack` may be empty, as in Awake(); the wrapper spares the branches below from checking.
// Each failure branch answers with null.
void FacebookManager::FBLogin(std::function<void(const FBProfile*)> callBack) {
    auto answer = [callBack](const FBProfile* profile) {
        if (callBack) callBack(profile);
    };
    SocialSdk* sdk = Sdk();
    if (!sdk || !sdk->IsInitialized()) {
        Log::Error("Facebook not Init yet");
        answer(nullptr);
        return;
    }
    if (sdk->IsLoggedIn()) {
        GetInfoFacebookProfile(answer);
        return;
    }
    sdk->LogInWithReadPermissions(permissions, [this, alive = std::weak_ptr<char>(alive_),
                                                answer](const platform::SocialLoginResult& result) {
        SocialSdk* now = Sdk();
        // Success is judged by the SDK's login state, not by `result`, which only supplies the
        // error text. If the manager is gone, the caller still gets its null answer.
        if (!alive.expired() && now && now->IsLoggedIn()) {
            GetInfoFacebookProfile(answer);
            return;
        }
        Log::Error("Facebook Login Failed:" + result.error);
        answer(nullptr);
    });
}

void FacebookManager::FBLogOut() {
    SocialSdk* sdk = Sdk();
    if (sdk && sdk->IsInitialized()) sdk->LogOut();
}

void FacebookManager::GetInfoFacebookProfile(std::function<void(const FBProfile*)> callBack) {
    Log::Error("GetInfoFacebookProfile");
    SocialSdk* sdk = Sdk();
    if (!sdk) {
        Log::Error("empty profile fb");
        if (callBack) callBack(nullptr);
        return;
    }
    // Captures only the callback, not `this`, so the answer can arrive after the manager is
    // destroyed.
    sdk->GraphGet("/me?fields=id,name,email", [callBack](const platform::GraphResult& r) {
        // An error answer (an expired token, say) reads as a profile without an id: linking that
        // would key the cloud copy to nobody, so it counts as no answer.
        auto profile = r.ok() && !r.rawResult.empty()
                           ? platform::FromJsonText<FBProfile>(r.rawResult)
                           : platform::Expected<FBProfile>(platform::MakeError(r.error));
        if (!profile || profile->id.empty()) {
            Log::Error("empty profile fb");
            if (callBack) callBack(nullptr);
            return;
        }
        // Points to a local of this lambda: the receiver must copy what it wants to keep before
        // returning.
        if (callBack) callBack(&*profile);
    });
}

// Null means the read failed; a list that was read but has no friends still arrives as an object.
// As with the profile, the pointer is valid only during the callback.
void FacebookManager::GetListFriendInfo(std::function<void(const FBProfileFriends*)> callback) {
    SocialSdk* sdk = Sdk();
    if (!sdk) {
        if (callback) callback(nullptr);
        return;
    }
    sdk->GraphGet("me/friends?fields=id,name&limit=5000", [callback](const platform::GraphResult& r) {
        auto friends = r.ok() && !r.rawResult.empty()
                           ? platform::FromJsonText<FBProfileFriends>(r.rawResult)
                           : platform::Expected<FBProfileFriends>(platform::MakeError(r.error));
        if (!friends) {
            if (callback) callback(nullptr);
            return;
        }
        if (callback) callback(&*friends);
        Log::Error(platform::ToJsonText(*friends));
    });
}

// With id "42" the path part is "/42/picture?type=small". Without an SDK the result is that path
// alone, with no host.
std::string FacebookManager::PictureUrl(const std::string& facebookId) {
    SocialSdk* sdk = Sdk();
    return (sdk ? sdk->GraphHost() : std::string()) + platform::Format(PICTURE_PATH, facebookId);
}

std::string FacebookManager::AvatarUrl() const {
    UserDataHelper* store = UserDataHelper::instance;
    return PictureUrl(store ? store->FacebookId() : std::string());
}
