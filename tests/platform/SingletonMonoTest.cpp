#include <gtest/gtest.h>

#include "platform/core/Engine.h"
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
    EXPECT_EQ(engine.root()->Find("second"), nullptr);

    Destroy(first);
    engine.RunFrames(1);
    EXPECT_EQ(Service::Instance(), nullptr);
}
