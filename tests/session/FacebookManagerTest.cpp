// The social login service over a fake SDK: login paths, the Graph reads, the link at start-up once
// the profile is loaded, picture addresses, and the profile view's login button and "NOTICE" popup.
#include <gtest/gtest.h>

#include "content/MainThread.h"
#include "online/AvatarBox.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "session/FacebookManager.h"
#include "session/ProfileSync.h"
#include "session/UserDataHelper.h"
#include "support/FakeCloudFunctions.h"
#include "support/FakeSocialSdk.h"
#include "support/RecordingConfirmPopup.h"
#include "support/TempDir.h"
#include "ui/PopupController.h"
#include "ui/social/ViewProfile.h"

using platform::Json;
using platform::LogCapture;
using platform::Node;

namespace {

// The profile behind /me; its id, 1001, is what a successful LoginOutcome returns.
const char* kMe = R"({"id":"1001","name":"Ada Tester","email":"ada@example.test"})";

struct Social : testing::Test {
    // The first member, so the log is silent before the others are built and prints again after
    // they are destroyed.
    struct QuietLog {
        QuietLog() { platform::Log::SetPrinting(false); }
        ~QuietLog() { platform::Log::SetPrinting(true); }
    } quiet;
    TempDataDir dir;
    platform::Engine engine;
    // Built on the engine, so it must be declared after it.
    FakeSocialSdk sdk{engine};
    FakeCloudFunctions backend;
    Node* services = nullptr;
    UserDataHelper* store = nullptr;
    FacebookManager* facebook = nullptr;
    std::unique_ptr<ProfileSync> sync;

    void SetUp() override {
        // The pictures are kept in static state that outlives a test, so each one starts by
        // clearing them.
        AvatarBox::ClearPictures();
        sdk.graph["/me?fields=id,name,email"] = FakeSocialSdk::Ok(kMe);
        // A cloud Login succeeds as a new user; other calls get an empty object.
        backend.script = [](const std::string& name, const Json&) {
            return name == "Login" ? FakeCloudFunctions::Result({{"result_code", 0}, {"is_new", true}})
                                   : FakeCloudFunctions::Result(Json::object());
        };
    }
    // Creates the services, connects the cloud link, then loads the local profile. With
    // loadProfile false the last step is left to the test, which can then see what waits for it.
    void Boot(bool loadProfile = true) {
        services = Node::Create("Services");
        services->AddComponent<gc::MainThread>();
        store = services->AddComponent<UserDataHelper>();
        services->AddComponent<Tiny::PopupController>();
        facebook = services->AddComponent<FacebookManager>();
        sync = std::make_unique<ProfileSync>(*facebook);
        UserDataHelper::cloud = sync.get();
        if (loadProfile) store->Init();
    }
    // The pointer is static while sync dies with the fixture, so it would be left dangling for the
    // next test.
    void TearDown() override { UserDataHelper::cloud = nullptr; }
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    // FBLogin's answer after a few frames: the profile's id, "none", or "pending".
    std::string LoginOutcome() {
        // Stays empty until the callback runs, which tells a login still pending from one answered
        // with a null profile.
        std::optional<std::string> got;
        facebook->FBLogin([&](const FBProfile* p) { got = p ? p->id : "none"; });
        Frames();
        return got.value_or("pending");
    }
};

TEST_F(Social, LoginPaths) {
    Boot();
    {
        LogCapture log;
        EXPECT_EQ(LoginOutcome(), "none");  // asked before the SDK finished starting
        EXPECT_TRUE(log.Contains("Facebook not Init yet"));
    }
    // These frames let the SDK finish starting; the call above was made before any had run.
    Frames();
    ASSERT_TRUE(sdk.initialized);

    sdk.loginGrants = false;
    {
        LogCapture log;
        EXPECT_EQ(LoginOutcome(), "none");
        EXPECT_TRUE(log.Contains("Facebook Login Failed:denied"));
    }
    EXPECT_EQ(sdk.askedPermissions, (std::vector<std::string>{"public_profile", "email"}));

    sdk.loginGrants = true;
    EXPECT_EQ(LoginOutcome(), "1001");
    // The refused attempt counts too: one denied and one granted.
    EXPECT_EQ(sdk.logins, 2);

    // Logged in already: straight to the profile, no second login.
    EXPECT_EQ(LoginOutcome(), "1001");
    EXPECT_EQ(sdk.logins, 2);
    EXPECT_EQ(sdk.graphPaths.back(), "/me?fields=id,name,email");
}

TEST_F(Social, AProfileAnswerWithoutAnIdIsNoProfile) {
    Boot();
    Frames();
    // With the user logged in, FBLogin goes straight to the profile read, so the outcome depends
    // on the answer alone.
    sdk.loggedIn = true;
    const std::pair<const char*, platform::GraphResult> answers[] = {
        {"empty body", FakeSocialSdk::Ok("")},
        {"expired token",
         FakeSocialSdk::Failed(400, R"({"error":{"message":"Invalid OAuth access token.","code":190}})")},
        {"not JSON", FakeSocialSdk::Ok("<html>")},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        sdk.graph["/me?fields=id,name,email"] = answer;
        LogCapture log;
        EXPECT_EQ(LoginOutcome(), "none");
        EXPECT_TRUE(log.Contains("empty profile fb"));
    }
}

TEST_F(Social, FriendsAnswers) {
    Boot();
    Frames();
    sdk.loggedIn = true;
    // The fake finds its answer by this exact string, which has no leading slash, unlike the
    // profile's path.
    const std::string path = "me/friends?fields=id,name&limit=5000";
    struct Case {
        const char* name;
        platform::GraphResult answer;
        int count;  // -1: none
    };
    // Valid JSON without a data array is an empty list, but a body that cannot be read, or an
    // error, gives a null pointer. Callers must tell the two apart.
    const Case cases[] = {
        {"two friends", FakeSocialSdk::Ok(R"({"data":[{"id":"2","name":"Ben"},{"id":"3","name":"Cleo"}]})"),
         2},
        {"no data array", FakeSocialSdk::Ok(R"({"summary":{"total_count":0}})"), 0},
        {"empty body", FakeSocialSdk::Ok(""), -1},
        {"not JSON", FakeSocialSdk::Ok("oops"), -1},
        {"error", FakeSocialSdk::Failed(500, ""), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.graph[path] = c.answer;
        // Separates a callback that did not come from one that came with null, which is stored as
        // -1.
        std::optional<int> count;
        std::string second;
        facebook->GetListFriendInfo([&](const FBProfileFriends* f) {
            count = f ? f->Count() : -1;
            if (f && f->Count() > 1) second = static_cast<const FBProfile*>(f->GetModelAt(1))->name;
        });
        Frames();
        ASSERT_TRUE(count);
        EXPECT_EQ(*count, c.count);
        if (c.count == 2) {
            EXPECT_EQ(second, "Cleo");  // the order sent
        }
    }
}

TEST_F(Social, ALoggedInUserIsLinkedOnceTheProfileIsLoaded) {
    sdk.loggedIn = true;
    Boot(false);
    std::vector<bool> linked;
    // Set before the first frame so that no link result can be missed.
    facebook->OnLinkFacebookDataToParse = [&](bool ok) { linked.push_back(ok); };
    Frames(5);
    EXPECT_EQ(backend.CountOf("Login"), 0u);  // waits for the local profile
    EXPECT_TRUE(sdk.graphPaths.empty());
    // The condition the link was waiting for: a few frames later one Login goes out with the SDK's
    // token, and the Facebook id is in the profile.
    store->Init();
    Frames(5);
    ASSERT_EQ(backend.CountOf("Login"), 1u);
    EXPECT_EQ(backend.calls[0].params["access_token"], "fake-token");
    EXPECT_EQ(linked, std::vector<bool>{true});
    EXPECT_EQ(store->FacebookId(), "1001");
    EXPECT_TRUE(store->IsLogin());
}

TEST_F(Social, PictureAddresses) {
    Boot();
    EXPECT_EQ(FacebookManager::PictureUrl("1001"), "http://graph.test/1001/picture?type=small");
    // No linked account: an empty id, which no server has a picture for.
    EXPECT_EQ(facebook->AvatarUrl(), "http://graph.test//picture?type=small");
}

TEST_F(Social, LoginButtonDoesNothingWhileLinked) {
    Boot();
    Frames();
    sdk.loggedIn = true;
    // A stored Facebook id is what makes the profile count as linked.
    store->user_data->facebook_id = "1001";
    ASSERT_TRUE(store->IsLogin());
    auto* view = Node::Create("Profile")->AddComponent<ViewProfile>();
    Frames();
    // Taken after the view has started, so reads made while it opens are not blamed on the click.
    const size_t paths = sdk.graphPaths.size();
    view->BtnLoginFB_Click();
    Frames();
    EXPECT_EQ(sdk.logins, 0);
    EXPECT_EQ(sdk.graphPaths.size(), paths);
    EXPECT_EQ(backend.CountOf("Login"), 0u);
}

TEST_F(Social, AFailedLoginShowsTheNoticePopup) {
    RecordingConfirmPopup confirm;
    Boot();
    Frames();
    sdk.loginGrants = false;
    auto* view = Node::Create("Profile")->AddComponent<ViewProfile>();
    Frames();
    LogCapture log;
    view->BtnLoginFB_Click();
    Frames();
    ASSERT_EQ(confirm.opened.size(), 1u);
    EXPECT_EQ(confirm.opened[0].title, "NOTICE");
    EXPECT_EQ(confirm.opened[0].message, "Login Facebook Fail!");
    // A plain notice: no confirm choice and no callback waiting for an answer.
    EXPECT_FALSE(confirm.opened[0].isConfirm);
    EXPECT_FALSE(confirm.opened[0].onConfirmPopUpResponse);
    EXPECT_TRUE(log.Contains("Facebook res : False"));
}

TEST_F(Social, AvatarBoxIgnoresTheAnswerToAnOlderAddress) {
    Boot();
    auto* box = Node::Create("Avatar")->AddComponent<AvatarBox>();
    box->avatar = box->node()->AddComponent<platform::Image>();
    auto shown = std::make_shared<platform::Sprite>();
    box->avatar->sprite = shown;
    // The box has moved on to picture 2 when the answer for picture 1 arrives. Its id is the old
    // address, so it must not replace the sprite; the checks compare the sprite pointer itself.
    box->currentUrl = "http://graph.test/2/picture?type=small";
    WebRequest::RequestResult old;
    old.id = "http://graph.test/1/picture?type=small";
    old.request = platform::HttpRequest::Get(old.id);
    box->GetTexture(old);
    EXPECT_EQ(box->avatar->sprite, shown);
    box->GetTexture(std::nullopt);  // a failed fetch
    EXPECT_EQ(box->avatar->sprite, shown);
}

}  // namespace
