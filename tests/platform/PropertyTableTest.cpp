/*
 * Checks that object members can be read and written by name, along with the value type and the
 * curves used with them. The fixture attaches a small component to a node and registers it
 * together with its base class. Each fixture test then asks the table for a handle and compares
 * what Set and Get do with the live object. A failed lookup gives a handle that tests false, and a
 * refused write returns false and leaves the object as it was. The value and curve tests at the
 * end need neither engine nor table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Engine.h"
#include "platform/core/PropertyTable.h"

using namespace platform;

namespace {

struct Picture {
    std::string name;
};

enum class Mode { Off, Dim, Bright };

struct LampBase : Component {
    float brightness = 1;
};

// Mixes private state behind getter and setter pairs with plain public members, so both ways of
// registering a property are covered by one component.
struct Lamp : LampBase {
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    const std::string& label() const { return label_; }
    void SetLabel(std::string s) {
        label_ = std::move(s);
        ++labelWrites;
    }
    // Registered through Field, unlike the other members, so a lookup must ask for
    // PropertyKind::Field or use FindAny to reach it.
    int count = 0;
    Mode mode = Mode::Off;
    std::shared_ptr<Picture> picture;
    // Counts each SetLabel call, even one with equal text, which lets a test tell a skipped write
    // from a repeated one.
    int labelWrites = 0;

private:
    Color color_ = Color::white();
    std::string label_;
};

// The Lamp chain does not mention brightness. A lookup on a Lamp has to reach it through the
// separate LampBase registration.
void RegisterLamp() {
    PropertyTable::Instance().Class<LampBase>("LampBase").Property("brightness", &LampBase::brightness);
    PropertyTable::Instance()
        .Class<Lamp>("Lamp")
        .Property("color", &Lamp::color, &Lamp::SetColor)
        .Property("label", &Lamp::label, &Lamp::SetLabel)
        .Field("count", &Lamp::count)
        .Property("mode", &Lamp::mode)
        .Property("picture", &Lamp::picture);
}

struct PropertyTableTest : testing::Test {
    // Members are built in declaration order. Node::Create takes no engine argument, so the engine
    // must stand before node, and node before lamp.
    Engine engine;
    Node* node = Node::Create("Lamp node");
    Lamp* lamp = node->AddComponent<Lamp>();
    PropertyTable& table = PropertyTable::Instance();
    void SetUp() override { RegisterLamp(); }
};

}  // namespace

TEST_F(PropertyTableTest, ReadsAndWritesEveryKindOfProperty) {
    auto color = table.Find(lamp, "color");
    ASSERT_TRUE(color);
    EXPECT_EQ(color.type(), PropertyType::Color);
    EXPECT_TRUE(color.Set(PropertyValue::Colour({1, 0, 0, 0.5f})));
    EXPECT_EQ(lamp->color(), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(color.Get().AsColor(), Color(1, 0, 0, 0.5f));

    // Numbers convert to the property's type: floats round half to even into integers.
    auto count = table.Find(lamp, "count", PropertyKind::Field);
    ASSERT_TRUE(count);
    // Two halves are needed to pin the rounding rule: rounding up would turn 2.5 into 3, and
    // truncation would turn 3.5 into 3.
    EXPECT_TRUE(count.Set(PropertyValue::Float(2.5f)));
    EXPECT_EQ(lamp->count, 2);
    EXPECT_TRUE(count.Set(PropertyValue::Float(3.5f)));
    EXPECT_EQ(lamp->count, 4);

    auto mode = table.Find(lamp, "mode");
    EXPECT_EQ(mode.type(), PropertyType::Enum);
    // An Int is accepted for an enum property. Mode counts from 0, so 2 is Bright.
    EXPECT_TRUE(mode.Set(PropertyValue::Int(2)));
    EXPECT_EQ(lamp->mode, Mode::Bright);

    auto pic = std::make_shared<Picture>(Picture{"star"});
    auto picture = table.Find(lamp, "picture");
    EXPECT_TRUE(picture.Set(PropertyValue::Object(pic)));
    EXPECT_EQ(lamp->picture, pic);
    // A reference of another type writes "none" rather than a wrong pointer.
    EXPECT_TRUE(picture.Set(PropertyValue::Object(std::make_shared<int>(3))));
    EXPECT_EQ(lamp->picture, nullptr);

    // Text and colours do not convert into each other.
    EXPECT_FALSE(color.Set(PropertyValue::Text("red")));
    // The refused write must leave the colour set at the top of this test.
    EXPECT_EQ(lamp->color(), Color(1, 0, 0, 0.5f));
}

TEST_F(PropertyTableTest, UnchangedTextIsNotWrittenAgain) {
    auto label = table.Find(lamp, "label");
    std::string text = "Perfect";
    // The first call changes the empty label and runs the setter. The second finds equal text and
    // skips it, so labelWrites stays at 1 until "Good" raises it to 2.
    label.Set(PropertyValue::Text(text));
    label.Set(PropertyValue::Text(text));
    EXPECT_EQ(lamp->label(), "Perfect");
    EXPECT_EQ(lamp->labelWrites, 1);
    label.Set(PropertyValue::Text("Good"));
    EXPECT_EQ(lamp->labelWrites, 2);
}

TEST_F(PropertyTableTest, FindsBaseClassNodeAndComponentProperties) {
    EXPECT_TRUE(table.Find(lamp, "brightness").Set(PropertyValue::Float(0.25f)));
    EXPECT_EQ(lamp->brightness, 0.25f);

    EXPECT_TRUE(table.Find(lamp, "enabled").Set(PropertyValue::Bool(false)));
    EXPECT_FALSE(lamp->enabled());

    EXPECT_TRUE(table.Find(node, "localPosition").Set(PropertyValue::Vector3({1, 2, 3})));
    EXPECT_EQ(node->localPosition, Vec3(1, 2, 3));
    // A two-part vector written to a three-part property sets z to 0.
    EXPECT_TRUE(table.Find(node, "localScale").Set(PropertyValue::Vector2({2, 2})));
    EXPECT_EQ(node->localScale, Vec3(2, 2, 0));

    // Read-only properties read but refuse writes.
    auto active = table.Find(node, "activeSelf");
    // A read-only property is still found; only writable() and the result of Set tell it apart.
    ASSERT_TRUE(active);
    EXPECT_FALSE(active.writable());
    EXPECT_FALSE(active.Set(PropertyValue::Bool(false)));
    EXPECT_TRUE(node->activeSelf());

    // Kinds are separate: "count" is a field, not a property; names on other classes miss.
    EXPECT_FALSE(table.Find(lamp, "count", PropertyKind::Property));
    EXPECT_TRUE(table.FindAny(lamp, "count"));
    // Three ways to miss: a name that belongs to another class, an empty name, and an empty
    // target. Each gives a false handle.
    EXPECT_FALSE(table.Find(node, "color"));
    EXPECT_FALSE(table.Find(lamp, ""));
    EXPECT_FALSE(table.Find(PropertyTarget{}, "color"));

    // The text is the node's name followed by the class name in parentheses, for a component as
    // well as for the node itself.
    EXPECT_EQ(table.Describe(lamp), "Lamp node (Lamp)");
    EXPECT_EQ(table.Describe(node), "Lamp node (Node)");
}

TEST(PropertyValueTest, ParsesTextAsEachType) {
    struct Case {
        const char* text;
        PropertyType type;
        bool ok;
        // Compared only when ok is true, so the failing rows leave it at its default.
        PropertyValue expected;
    };
    // Bool is true for a nonzero number, so "0.2" is not rounded to 0 first. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so the Int64 path must not pass through one. Three
    // colour numbers get alpha 1, while a single number fills all four channels, alpha included. A
    // missing z becomes 0, but a surplus number, an empty part or trailing letters fail.
    const Case cases[] = {
        {"0.5", PropertyType::Float, true, PropertyValue::Float(0.5f)},
        {" -2 ", PropertyType::Float, true, PropertyValue::Float(-2)},
        {"1", PropertyType::Bool, true, PropertyValue::Bool(true)},
        {"0", PropertyType::Bool, true, PropertyValue::Bool(false)},
        {"0.2", PropertyType::Bool, true, PropertyValue::Bool(true)},
        {"3", PropertyType::Enum, true, PropertyValue::Enum(3)},
        {"2.5", PropertyType::Int, true, PropertyValue::Int(2)},
        {"9007199254740993", PropertyType::Int64, true, PropertyValue::Int64(9007199254740993LL)},
        {"1,0,0", PropertyType::Color, true, PropertyValue::Colour({1, 0, 0, 1})},
        {"1,0,0,0.5", PropertyType::Color, true, PropertyValue::Colour({1, 0, 0, 0.5f})},
        {"0.5", PropertyType::Color, true, PropertyValue::Colour({0.5f, 0.5f, 0.5f, 0.5f})},
        {"1,2", PropertyType::Vec3, true, PropertyValue::Vector3({1, 2, 0})},
        {"1,2", PropertyType::Vec2, true, PropertyValue::Vector2({1, 2})},
        {"1,2,3", PropertyType::Vec2, false, {}},
        {"1,,3", PropertyType::Vec3, false, {}},
        {"", PropertyType::Float, false, {}},
        {"abc", PropertyType::Float, false, {}},
        {"1.5x", PropertyType::Float, false, {}},
        {"1e999", PropertyType::Float, false, {}},
        {"anything", PropertyType::Object, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PropertyValue out;
        EXPECT_EQ(ParsePropertyValue(c.text, c.type, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.expected);
        }
    }
    PropertyValue text;
    ASSERT_TRUE(ParsePropertyValue("Perfect!", PropertyType::Text, text));
    EXPECT_EQ(text.AsText(), "Perfect!");
}

TEST(PropertyValueTest, ScalingTruncatesIntegersAndLeavesOtherKindsAlone) {
    EXPECT_EQ(PropertyValue::Int(5).Scaled(0.5f), PropertyValue::Int(2));
    // -2.5 becomes -2, toward zero; rounding down would give -3.
    EXPECT_EQ(PropertyValue::Int(-5).Scaled(0.5f), PropertyValue::Int(-2));
    EXPECT_EQ(PropertyValue::Float(5).Scaled(0.5f), PropertyValue::Float(2.5f));
    EXPECT_EQ(PropertyValue::Colour({1, 0, 0, 1}).Scaled(0.5f), PropertyValue::Colour({0.5f, 0, 0, 0.5f}));
    // Kinds that cannot be blended ignore the factor, even 0.
    EXPECT_EQ(PropertyValue::Bool(true).Scaled(0.0f), PropertyValue::Bool(true));
    EXPECT_EQ(PropertyValue::Enum(2).Scaled(0.5f), PropertyValue::Enum(2));
    EXPECT_FALSE(PropertyValue::Bool(true).IsBlendable());
    EXPECT_FALSE(PropertyValue::Text("a").IsBlendable());

    PropertyValue sum = PropertyValue::Vector2({1, 2});
    sum.Add(PropertyValue::Vector2({3, 4}));
    EXPECT_EQ(sum.AsVec2(), Vec2(4, 6));
    sum.Add(PropertyValue::Float(1));  // another type: ignored
    EXPECT_EQ(sum.AsVec2(), Vec2(4, 6));
}

TEST(AnimationCurveTest, EvaluatesBetweenAndOutsideKeys) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.25f);
    // Outside its keys the curve holds the nearest end value instead of extending the line.
    EXPECT_EQ(linear.Evaluate(-1), 0);
    EXPECT_EQ(linear.Evaluate(2), 1);

    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // A flat start keeps the eased curve under the straight line early on. A cubic with zero slope
    // at both ends gives 3 * 0.01 - 2 * 0.001 = 0.028 at 0.1.
    EXPECT_LT(smooth.Evaluate(0.1f), 0.1f);

    // A curve without keys evaluates to 0.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve::Constant(0, 1, 0.7f).Evaluate(0.3f), 0.7f);

    AnimationCurve keys;
    // Keys are added out of time order on purpose; AddKey has to keep them sorted, which the check
    // on the front key shows.
    keys.AddKey({1, 10});
    keys.AddKey({0, 0});
    keys.AddKey({0.5f, 2, INFINITY, INFINITY});  // a step: holds the left value
    EXPECT_EQ(keys.keys().front().time, 0);
    // 0.75 lies between the keys (0.5, 2) and (1, 10). A straight blend would give 6, the step
    // gives 2.
    EXPECT_EQ(keys.Evaluate(0.75f), 2);
}
