// A running transition must not allocate per frame: elements animate on every screen at once.
// Counting replaces the global allocator, which the sanitizers also do, so it is left out there.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/PropertyTable.h"
#include "support/AllocationCounter.h"
#include "ui/VisualState.h"

using namespace platform;

namespace {
struct Label : Component {
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    Color color;
    float size = 1;
    bool bold = false;
    std::string text_;
};
}  // namespace

TEST(VisualStateAllocationTest, RunningTransitionFramesDoNotAllocate) {
#if !TILES_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    PropertyTable::Instance()
        .Class<Label>("Label")
        .Property("text", &Label::text, &Label::SetText)
        .Property("color", &Label::color)
        .Property("size", &Label::size)
        .Property("bold", &Label::bold);
    Engine engine;
    Node* node = Node::Create("Judgement");
    auto* label = node->AddComponent<Label>();
    auto* vs = node->AddComponent<VisualState>();
    vs->stateNames = {"Good", "Perfect"};
    vs->transitionData.time_ = 1;
    vs->transitionData.curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    auto bind = [&](std::string property, std::string a, std::string b, PropertyTarget target) {
        VSValue v;
        v.property = std::move(property);
        v.target = target;
        // Long texts, so a copy could not hide in the small-string buffer.
        v.stateValues = {std::move(a), std::move(b)};
        vs->listValue.push_back(std::move(v));
    };
    bind("text", "A good tap, but not a perfect one", "Perfect tap, right on the line!", label);
    bind("m_Color", "1,1,1,1", "1,0.8,0,1", label);
    bind("size", "1", "1.5", label);
    bind("bold", "0", "1", label);
    bind("m_LocalScale", "1,1,1", "1.2,1.2,1", node);
    bind("m_IsActive", "1", "1", node);
    VSStruct position;
    position.property = "localPosition";
    position.target = node;
    position.stateValues = {PropertyValue::Vector3({0, 0, 0}), PropertyValue::Vector3({0, 1, 0})};
    vs->listStruct.push_back(std::move(position));

    vs->SetState(1);
    engine.RunFrames(3);  // the updater and the accessors are made in the first frames
    const long before = testsupport::AllocationCount();
    ASSERT_GT(before, 0);  // the counter sees allocations at all
    engine.RunFrames(30);
    EXPECT_EQ(testsupport::AllocationCount() - before, 0);
    EXPECT_TRUE(vs->isTweening);
    EXPECT_GT(label->size, 1.0f);
#endif
}
