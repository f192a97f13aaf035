// Push messages: registration once the app services are ready, what the handlers do, and the one
// line a build without a messaging service logs.
#include <gtest/gtest.h>

#include <string>

#include "content/MainThread.h"
#include "online/AnalyticBase.h"
#include "online/Analytic_Firebase.h"
#include "online/MessageHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/TempDir.h"

using platform::Node;

namespace {

// Keeps the handlers it is given so that a test can call them as a service would. RemoveHandlers
// empties them, so an empty onMessage means nobody is registered.
struct FakeMessaging : platform::Messaging {
    TokenHandler onToken;
    MessageHandler onMessage;
    bool IsAvailable() const override { return true; }
    platform::Status RegisterHandlers(TokenHandler t, MessageHandler m) override {
        onToken = std::move(t);
        onMessage = std::move(m);
        return platform::Status::Ok();
    }
    void RemoveHandlers() override {
        onToken = nullptr;
        onMessage = nullptr;
    }
    platform::Status Subscribe(const std::string&) override { return platform::Status::Ok(); }
    platform::Status Unsubscribe(const std::string&) override { return platform::Status::Ok(); }
    platform::Status Send(const platform::PushMessage&) override { return platform::Status::Ok(); }
};

struct Push : testing::Test {
    TempDataDir data;
    platform::Engine engine;
    // isInited is static and outlives the test, so its value is taken before the body changes it
    // and put back in TearDown.
    bool wasInited = AnalyticBase::isInited;
    // The failure is logged once per process, so what an earlier test left behind has to be
    // cleared for the count to start afresh.
    void SetUp() override { MessageHelper::ResetForTesting(); }
    void TearDown() override {
        AnalyticBase::isInited = wasInited;
        // The fake is a local of the test body, so the static pointer to it must not stay set for
        // later tests.
        platform::Messaging::SetCurrent(nullptr);
    }
};

TEST_F(Push, WithoutAServiceTheFailureIsLoggedOncePerProcess) {
    AnalyticBase::isInited = true;
    platform::LogCapture log;
    // Two helpers meet the same failure, yet the log must hold one line, not two.
    Node::Create("Push")->AddComponent<MessageHelper>();
    Node::Create("Push again")->AddComponent<MessageHelper>();
    engine.Frame();
    EXPECT_EQ(log.Count("Error while register FirebaseMessaging events: "
                        "push messaging is not available in this build"),
              1u);
    EXPECT_FALSE(platform::Messaging::Current().IsAvailable());
}

TEST_F(Push, RegistersWhenTheServicesBecomeReady) {
    // Set before the helper is added, so that it finds the services not ready and has to wait for
    // OnInited.
    AnalyticBase::isInited = false;
    FakeMessaging messaging;
    platform::Messaging::SetCurrent(&messaging);
    Node* n = Node::Create("Push");
    n->AddComponent<MessageHelper>();
    engine.Frame();
    EXPECT_FALSE(messaging.onMessage) << "waits for the services";
    // isInited is still false at this point: raising the event is enough to make the helper
    // register.
    Analytic_Firebase::OnInited.Raise();
    ASSERT_TRUE(messaging.onMessage);

    platform::LogCapture log;
    messaging.onMessage({"sender-42", "{}"});
    EXPECT_TRUE(log.Contains("FB Received a new message from: sender-42"));
    // Compared with the count just before, since other work may already be queued. No frame runs
    // in between that could drain it.
    const size_t before = gc::MainThread::PendingCountForTesting();
    messaging.onToken("token");
    EXPECT_EQ(gc::MainThread::PendingCountForTesting(), before + 1) << "handed to the main thread";

    platform::Destroy(n);
    engine.Frame();
    EXPECT_FALSE(messaging.onMessage) << "gone with the helper";
}

// The preference is read at the time of the call: a value stored after the helper was made is
// found without a frame. A pushToken set on the helper wins over the stored one.
TEST_F(Push, TokenComesFromTheStoredPreference) {
    auto* helper = Node::Create("Push")->AddComponent<MessageHelper>();
    EXPECT_EQ(helper->GetToken(), "");
    platform::PlayerPrefs::SetString("Firebase_Push", "stored");
    EXPECT_EQ(helper->GetToken(), "stored");
    helper->pushToken = "kept";
    EXPECT_EQ(helper->GetToken(), "kept");
}

}  // namespace
