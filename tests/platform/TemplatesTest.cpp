/*
 * Checks that named builder functions produce node trees whose components wake only once the tree
 * is complete. A builder receives a parent, creates its nodes below it and returns the root;
 * Instantiate runs it and holds Awake back until it has returned. The registry is static, so the
 * fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Templates.h"

using namespace platform;

namespace {

// Reads a child it was given by the builder; in a saved template that field is set before Awake.
struct Popup : Component {
    Node* title = nullptr;
    std::string seenInAwake;
    // Stays null unless the builder sets it, and Awake then records nothing.
    std::vector<std::string>* order = nullptr;
    void Awake() override {
        seenInAwake = title ? title->name : "<none>";
        if (order) order->push_back(node()->name);
    }
};

struct TemplatesTest : testing::Test {
    Engine engine;
    std::vector<std::string> order;
    void SetUp() override {
        Templates::Clear();
        // The builder captures the fixture by this, so it must not stay registered once the
        // fixture is gone; TearDown sees to that.
        Templates::Register("Popups/Confirm", [this](Node* parent) {
            Node* root = Node::Create("Confirm", parent);
            auto* popup = root->AddComponent<Popup>();
            popup->title = Node::Create("Title", root);
            popup->order = &order;
            // A second component deeper in the tree, there to show the order in which the two
            // wake.
            auto* inner = Node::Create("Button", root)->AddComponent<Popup>();
            inner->order = &order;
            return root;
        });
    }
    void TearDown() override { Templates::Clear(); }
};

}  // namespace

TEST_F(TemplatesTest, InstantiateBuildsTheTreeUnderTheParentAndWakesItWhenComplete) {
    Node* canvas = Node::Create("Canvas");
    ASSERT_TRUE(Templates::Has("Popups/Confirm"));
    Node* popup = Templates::Instantiate("Popups/Confirm", canvas);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), canvas);
    EXPECT_EQ(canvas->childCount(), 1u);  // no staging node left behind
    EXPECT_EQ(canvas->Find("Confirm/Title"), popup->Find("Title"));
    EXPECT_EQ(popup->GetComponent<Popup>()->seenInAwake, "Title");
    EXPECT_EQ(order, (std::vector<std::string>{"Confirm", "Button"}));  // tree order

    // Without a parent: under the engine's root.
    Node* loose = Templates::Instantiate("Popups/Confirm");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent(), engine.root());
}

TEST_F(TemplatesTest, UnderAnInactiveParentItWakesWithTheParent) {
    Node* hidden = Node::Create("Hidden");
    hidden->SetActive(false);
    Node* popup = Templates::Instantiate("Popups/Confirm", hidden);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(order.empty());
    hidden->SetActive(true);
    // Both components wake inside SetActive itself, with no frame run.
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(TemplatesTest, MissingOrEmptyTemplatesWarnAndReturnNull) {
    LogCapture log;
    EXPECT_FALSE(Templates::Has("Popups/Nope"));
    EXPECT_EQ(Templates::Instantiate("Popups/Nope"), nullptr);
    // Compares the whole list, so exactly one warning is allowed and Has must not log one of its
    // own.
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Template not found: Popups/Nope"});

    log.Clear();
    Node* parent = Node::Create("p");
    // A builder that returns null is reported, and nothing may be left under the parent.
    EXPECT_EQ(Templates::Instantiate([](Node*) -> Node* { return nullptr; }, parent), nullptr);
    EXPECT_TRUE(log.Contains("built nothing"));
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST_F(TemplatesTest, BuilderFunctionsNestAndReplace) {
    LogCapture log;
    Templates::Register("Row", [](Node* parent) { return Node::Create("Row", parent); });
    Templates::Register("List", [](Node* parent) {
        Node* list = Node::Create("List", parent);
        // Instantiate is called while the outer builder is still running, so it has to work on a
        // half-built parent.
        for (int i = 0; i < 3; ++i) Templates::Instantiate("Row", list);
        return list;
    });
    Node* list = Templates::Instantiate("List", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 3u);

    // The second registration warns but wins, as the name "Row2" below shows.
    Templates::Register("Row", [](Node* parent) { return Node::Create("Row2", parent); });
    EXPECT_TRUE(log.Contains("registered twice"));
    EXPECT_EQ(Templates::Instantiate("Row")->name, "Row2");
    EXPECT_TRUE(Templates::Unregister("Row"));
    EXPECT_FALSE(Templates::Has("Row"));
    // "Popups/Confirm" comes from SetUp. The names are expected in sorted order.
    EXPECT_EQ(Templates::Names(), (std::vector<std::string>{"List", "Popups/Confirm"}));
}
