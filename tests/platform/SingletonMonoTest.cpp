/*
 * Checks what happens when a second component of a singleton type wakes. By default it goes away
 * together with its node, while an override of OnSecondInstance can keep it as an idle spare. In
 * both cases the first one stays the instance until it is destroyed, and then the instance is
 * null.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SingletonMono.h"

using namespace platform;

namespace {
struct Service : SingletonMono<Service> {};
}  // namespace

TEST(SingletonMono, SecondInstanceDestroysItselfAndTheFirstStays) {
    Engine engine;
    Node* first = Node::Create("first");
    Service* a = first->AddComponent<Service>();
    engine.RunFrames(1);
    EXPECT_EQ(Service::Instance(), a);
    EXPECT_TRUE(first->keepAcrossScenes);

    Node* second = Node::Create("second");
    second->AddComponent<Service>();
    engine.RunFrames(1);
    EXPECT_EQ(Service::Instance(), a);
    // The whole node is gone, not just the extra component.
    EXPECT_EQ(engine.root()->Find("second"), nullptr);

    Destroy(first);
    engine.RunFrames(1);
    EXPECT_EQ(Service::Instance(), nullptr);
}

namespace {
struct QuietService : SingletonMono<QuietService> {
    int updates = 0;
    void OnSecondInstance() override { Log::Warning("QuietService: a second one stays idle"); }
    void Update() override {
        // The spare is not disabled, so this check is what keeps its count at 0.
        if (IsTheInstance()) ++updates;
    }
};
}  // namespace

TEST(SingletonMono, ASecondInstanceMayStayIdleInsteadAndOutlivesTheFirst) {
    Engine engine;
    LogCapture log;
    Node* first = Node::Create("first");
    auto* a = first->AddComponent<QuietService>();
    Node* second = Node::Create("second");
    auto* b = second->AddComponent<QuietService>();
    engine.RunFrames(2);
    EXPECT_EQ(QuietService::instance, a);
    ASSERT_NE(engine.root()->Find("second"), nullptr);  // kept, only idle
    EXPECT_TRUE(log.Contains("QuietService: a second one stays idle"));
    // One update for each of the two frames run, so the spare's arrival did not disturb the first.
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(b->updates, 0);

    // The idle one does not step in when the first goes: it stays what it was when it woke.
    Destroy(first);
    engine.RunFrames(2);
    EXPECT_EQ(QuietService::instance, nullptr);
    EXPECT_EQ(b->updates, 0);
}
