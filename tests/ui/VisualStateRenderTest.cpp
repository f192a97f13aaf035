// Bindings on the real drawable components, by the names content stores for them.
#include <gtest/gtest.h>

#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"
#include "support/RenderHarness.h"
#include "ui/VisualState.h"

using namespace platform;

namespace {

// The members build one another in declaration order: the harness first, then the canvas, the row
// inside it and the components on the row. Moving a line above one it depends on would use a
// pointer that is not set yet.
struct VisualStateRenderTest : testing::Test {
    RenderHarness h;
    Canvas* canvas = h.AddCanvas();
    Node* row = RenderHarness::AddUi(canvas->node(), {0, 0}, {400, 400});
    Image* image = row->AddComponent<Image>();
    Node* label = RenderHarness::AddUi(row, {0, -300}, {400, 100});
    Text* text = label->AddComponent<Text>();
    CanvasGroup* group = row->AddComponent<CanvasGroup>();
    Node* world = Node::Create("Lock icon");
    SpriteRenderer* lock = world->AddComponent<SpriteRenderer>();
    VisualState* vs = row->AddComponent<VisualState>();

    // Values are given as text, one for each entry in stateNames and in the same order. The target
    // must be the object that owns the property: a component, or the node itself for node
    // properties.
    void Bind(std::string property, PropertyTarget target, std::vector<std::string> values) {
        VSValue v;
        v.property = std::move(property);
        v.target = target;
        v.stateValues = std::move(values);
        vs->listValue.push_back(std::move(v));
    }
};

}  // namespace

TEST_F(VisualStateRenderTest, StoredNamesReachTheDrawableComponents) {
    auto locked = Sprite::FromBitmap(Bitmap(4, 4), "locked");
    vs->stateNames = {"Locked", "Unlocked"};
    Bind("m_Color", image, {"0.5,0.5,0.5,1", "1,1,1,1"});
    Bind("m_FillAmount", image, {"0.25", "1"});
    Bind("m_Text", text, {"Locked", "Play"});
    Bind("m_FontData.m_FontSize", text, {"30", "44"});
    // Enums are stored as their number: 4 is read back below as MiddleCenter and 0 as UpperLeft.
    // Booleans are likewise "1" and "0".
    Bind("m_FontData.m_Alignment", text, {"4", "0"});
    Bind("m_FontData.m_RichText", text, {"0", "1"});
    Bind("m_Alpha", group, {"0.5", "1"});
    Bind("m_AnchoredPosition", row->GetComponent<RectTransform>(), {"0,10", "0,0"});
    Bind("m_SortingOrder", lock, {"5", "0"});
    Bind("m_Enabled", lock, {"1", "0"});
    // A sprite cannot be written as text, so this binding is marked as a reference and takes its
    // values from stateRefs. The empty reference of the second state must clear the sprite.
    VSValue sprite;
    sprite.property = "m_Sprite";
    sprite.target = lock;
    sprite.isReference = true;
    sprite.stateRefs = {locked, ObjectRef{}};
    vs->listValue.push_back(std::move(sprite));

    vs->SetStateWithoutTransition(0);
    for (const VSValue& v : vs->listValue) EXPECT_EQ(v.type, VSPropertyType::Normal) << v.property;
    EXPECT_EQ(image->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(image->fillAmount(), 0.25f);
    EXPECT_EQ(text->text(), "Locked");
    EXPECT_EQ(text->fontSize(), 30.0f);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->richText());
    EXPECT_EQ(group->alpha(), 0.5f);
    EXPECT_EQ(row->GetComponent<RectTransform>()->anchoredPosition, Vec2(0, 10));
    EXPECT_EQ(lock->sortingOrder, 5);
    EXPECT_TRUE(lock->enabled());
    EXPECT_EQ(lock->sprite, locked);

    // Selects the state by name, and the new values are expected at once, without running a frame.
    vs->SetState("Unlocked");
    EXPECT_EQ(image->color(), Color::white());
    EXPECT_EQ(text->text(), "Play");
    EXPECT_EQ(text->alignment(), TextAnchor::UpperLeft);
    EXPECT_TRUE(text->richText());
    EXPECT_FALSE(lock->enabled());
    EXPECT_EQ(lock->sprite, nullptr);
}

TEST_F(VisualStateRenderTest, HalfwayColourIsWhatTheScreenShows) {
    h.AddCamera();
    vs->stateNames = {"Red", "Blue"};
    vs->transitionData.time_ = 0.5f;
    vs->transitionData.curve = AnimationCurve::Linear(0, 0, 1, 1);
    Bind("m_Color", image, {"1,0,0,1", "0,0,1,1"});
    vs->SetStateWithoutTransition(0);
    h.Frame();
    EXPECT_TRUE(Near(h.Pixel(270, 480), {1, 0, 0, 1})) << Describe(h.Pixel(270, 480));

    vs->SetState(1);
    // Half of the 0.5 s transition is 0.25 s, or 15 frames at 60 a second, and the sixteenth frame
    // is 15 steps after the first. Linear easing then gives an even mix: red falls from 1 to 0.5
    // while blue rises from 0 to 0.5.
    for (int i = 0; i < 16; ++i) h.Frame();  // frame 16 shows t = 0.5
    const Color seen = h.Pixel(270, 480);
    EXPECT_TRUE(Near(seen, {0.5f, 0, 0.5f, 1})) << Describe(seen);
}
