/*
 * Drives a VisualState component through its public calls and checks what reaches the bound
 * properties, the event handlers and the listeners. A test pushes bindings into the component's
 * lists, asks for a state and, where the transition has a length, steps the engine until the
 * values arrive. Bindings, timing and curves have to be in place before the request that uses
 * them. The before and after handlers write into one shared log, so a test that looks at a later
 * change clears that log first. The weight arithmetic behind the blending is tested at the end by
 * direct calls, with no engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyTable.h"
#include "ui/VisualState.h"
#include "ui/VisualStateHelper.h"

using namespace platform;

namespace {

// Sprite checks compare the shared_ptr itself, so two pictures differ by identity and the name is
// only a label.
struct Pic {
    std::string name;
};

// Bindings select a look by number, so the text "2" means Dark, the third enumerator counted from
// 0.
enum class Look { Plain, Shiny, Dark };

// A drawable stand-in with one property of every kind a state can bind.
struct Swatch : Component {
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float s) { fontSize_ = s; }
    float alpha = 1;
    int count = 0;
    bool lit = false;
    Look look = Look::Plain;
    std::shared_ptr<Pic> sprite;
    // This one and sizeField are both registered under the name "size", one as a property and one
    // as a field, so a test can see which of them a binding reached.
    float sizeByProperty = 0;
    float sizeField = 0;
    // 64 bits wide so that a value too fine for floating point can be written and compared
    // exactly.
    int64_t mask = 0;

private:
    Color color_ = Color::white();
    std::string text_;
    float fontSize_ = 10;
};

// Bindings find their targets by these names, so this has to run before the first state is
// applied. sizeField is registered twice because its name "size" is taken by the property;
// "weightField" is the way to reach it as a field.
void RegisterSwatch() {
    PropertyTable::Instance()
        .Class<Swatch>("Swatch")
        .Property("color", &Swatch::color, &Swatch::SetColor)
        .Property("text", &Swatch::text, &Swatch::SetText)
        .Property("fontSize", &Swatch::fontSize, &Swatch::SetFontSize)
        .Property("alpha", &Swatch::alpha)
        .Property("count", &Swatch::count)
        .Property("lit", &Swatch::lit)
        .Property("look", &Swatch::look)
        .Property("sprite", &Swatch::sprite)
        .Property("size", &Swatch::sizeByProperty)
        .Field("size", &Swatch::sizeField)
        .Field("weightField", &Swatch::sizeField)
        .Field("m_value", &Swatch::mask);
}

// Counts its calls, which separates one notification for an instant change from one per frame of a
// transition.
struct Follower : Component, IVisualStateListener {
    int changes = 0;
    void OnVSChange() override { ++changes; }
};

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// Members are built in declaration order: the engine first, then the nodes, then the components
// added to those nodes. The VisualState sits on the parent and the swatch on the child, so
// bindings cross from one node to another.
struct VisualStateTest : testing::Test {
    Engine engine;  // 60 frames per second
    Node* element = Node::Create("Element");
    Node* icon = Node::Create("Icon", element);
    Swatch* swatch = icon->AddComponent<Swatch>();
    VisualState* vs = element->AddComponent<VisualState>();
    std::vector<std::string> events;

    void SetUp() override {
        RegisterSwatch();
        // A state's index is its place in this list, so "Locked" is 2, and 3 is one past the end.
        vs->stateNames = {"Idle", "Selected", "Locked"};
        // Both handlers append to the same list, so a comparison checks their order as well as
        // their number.
        vs->OnBeforeChange.Add(this, [this] { events.push_back("before"); });
        vs->OnAfterChange.Add(this, [this] { events.push_back("after"); });
    }

    // Adds a text binding: values[i] belongs to state i, and defaultValue stands in when a state
    // has no readable value. An empty target is replaced by the swatch, so a binding with no
    // target has to be cleared after it was added.
    void Bind(std::string property, std::vector<std::string> values, std::string defaultValue = "",
              PropertyTarget target = {}) {
        VSValue v;
        v.property = std::move(property);
        v.target = target ? target : PropertyTarget(swatch);
        v.stateValues = std::move(values);
        v.defaultValue = std::move(defaultValue);
        vs->listValue.push_back(std::move(v));
    }
    // Gives the changes that follow a length. A test that never calls this gets changes that
    // finish inside the call.
    void Timed(float seconds, AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1)) {
        vs->transitionData.time_ = seconds;
        vs->transitionData.curve = std::move(curve);
    }
};

}  // namespace

// No frame is run here: events, values and the listener call must all have happened by the time
// SetState returns.
TEST_F(VisualStateTest, WithoutTransitionAppliesInsideTheCall) {
    Bind("alpha", {"1", "0.5", "0"});
    Bind("lit", {"0", "1", "1"});
    auto* follower = icon->AddComponent<Follower>();
    vs->listeners = {follower, swatch};  // the swatch is no listener: skipped

    vs->SetState(1);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(swatch->alpha, 0.5f);
    EXPECT_TRUE(swatch->lit);
    EXPECT_EQ(follower->changes, 1);
    EXPECT_EQ(vs->state, 1);
    // The state that was left, here the initial index 0.
    EXPECT_EQ(vs->oldState, 0);
    EXPECT_EQ(vs->stateName(), "Selected");
    EXPECT_FALSE(vs->isTweening);
    EXPECT_FALSE(VisualStateHelper::IsActive());  // instant elements need no updater
}

TEST_F(VisualStateTest, IndexesAreClampedAndRepeatsChangeNothing) {
    Bind("count", {"10", "20", "30"});
    struct Case {
        int request;
        int state;
        bool changes;
    };
    // The rows depend on their order, since each starts from the state the row before it left. 99
    // is clamped to 2 and is a change from 0; 99 again and then 2 both land on the state already
    // shown; -5 is clamped to 0 and is a change again.
    const Case cases[] = {{99, 2, true}, {99, 2, false}, {2, 2, false},
                          {-5, 0, true}, {0, 0, false},  {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        events.clear();
        vs->SetState(c.request);
        EXPECT_EQ(vs->state, c.state);
        // The bound texts are 10, 20 and 30, so state 2 shows 10 * (2 + 1) = 30.
        EXPECT_EQ(swatch->count, 10 * (c.state + 1));
        // The comparison with the current state comes after clamping: a real change logs "before"
        // and "after", a repeat logs nothing.
        EXPECT_EQ(events.size(), c.changes ? 2u : 0u);
    }

    vs->SetState("Locked");
    EXPECT_EQ(vs->state, 2);
    vs->SetState("locked");  // names match exactly
    // A name that is not found leaves the state alone; unlike an index, it is not pulled to the
    // nearest state.
    vs->SetState("");
    EXPECT_EQ(vs->state, 2);

    // Written straight into the field, past the clamping in SetState, so stateName has to answer
    // for an index outside the list.
    vs->state = 7;
    EXPECT_EQ(vs->stateName(), "");
}

TEST_F(VisualStateTest, RequestsDuringATransitionAreDroppedNotQueued) {
    Timed(0.3f);
    Bind("alpha", {"0", "1", "2"});
    vs->SetState(1);
    EXPECT_TRUE(vs->isTweening);
    // "before" is raised inside the call, while "after" waits for the arrival.
    EXPECT_EQ(events, std::vector<std::string>{"before"});
    // 0.1 s lies inside the 0.3 s transition, so both requests below meet it running. The 0.3 s
    // after them make 0.4 s in all, which is past its end.
    engine.RunSeconds(0.1f);
    vs->SetState(2);  // dropped
    vs->SetState("Idle");
    engine.RunSeconds(0.3f);
    EXPECT_FALSE(vs->isTweening);
    EXPECT_EQ(vs->state, 1);
    // Alpha 2 or 0 here would mean that one of the dropped requests had been remembered.
    EXPECT_EQ(swatch->alpha, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

    // Free again once it has arrived.
    vs->SetState(2);
    EXPECT_TRUE(vs->isTweening);
}

// A repeat has nothing to animate. If it still marked the element as tweening, the next real
// request would be dropped as one made during a transition.
TEST_F(VisualStateTest, RepeatingTheCurrentStateDoesNotBlockTheNextRequest) {
    Timed(0.3f);
    vs->SetState(0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(vs->isTweening);
    vs->SetState(1);
    EXPECT_TRUE(vs->isTweening);
}

TEST_F(VisualStateTest, TransitionRunsFromCurveStartToCurveEndOnCountableFrames) {
    Timed(0.5f);
    Bind("alpha", {"0", "1", "1"});
    auto* follower = icon->AddComponent<Follower>();
    vs->listeners = {follower};
    vs->SetState(1);

    engine.Frame();
    EXPECT_EQ(swatch->alpha, 0.0f);  // the first frame shows curve(0)
    // Frame n shows the time (n - 1) / 60 s. The 0.5 s last 30 frame steps, so after these 29
    // frames the thirtieth frame has shown 29/30.
    engine.RunFrames(29);
    EXPECT_TRUE(vs->isTweening);
    EXPECT_NEAR(swatch->alpha, 29.0f / 30.0f, 1e-4f);
    engine.Frame();  // frame 31: 30 frames of 1/60 s have passed
    EXPECT_FALSE(vs->isTweening);
    EXPECT_EQ(swatch->alpha, 1.0f);
    // The elapsed time ends on the duration itself, so it is compared without a tolerance.
    EXPECT_EQ(vs->countTime, 0.5f);
    // One call for each of the 31 frames, the first and the arriving one included, while the two
    // events are raised once for the whole change.
    EXPECT_EQ(follower->changes, 31);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

    // The element left the updater: later frames write nothing.
    swatch->alpha = 7;
    engine.RunFrames(3);
    // 7 lies outside the bound values 0 and 1, so a late write by the transition would show.
    EXPECT_EQ(swatch->alpha, 7.0f);
    EXPECT_EQ(VisualStateHelper::Instance()->OnUpdate.Count(), 0u);
}

// Text bindings in listValue and typed bindings in listStruct blend side by side with the same
// weights.
TEST_F(VisualStateTest, HalfwayThroughALinearTransitionValuesAreHalfSums) {
    Timed(0.5f);
    Bind("color", {"1,0,0,1", "0,0,1,1"});
    Bind("count", {"5", "10"});
    Bind("fontSize", {"10", "20"}, "", swatch);
    VSStruct position;
    position.property = "localPosition";
    position.target = icon;
    // These values are already typed and need no parsing. Half of the way to (4, -2, 0) is (2, -1,
    // 0).
    position.stateValues = {PropertyValue::Vector3({0, 0, 0}), PropertyValue::Vector3({4, -2, 0})};
    vs->listStruct.push_back(std::move(position));
    VSStruct tint;
    tint.property = "color";
    tint.target = swatch;
    tint.stateValues = {PropertyValue::Colour(kRed), PropertyValue::Colour(kBlue)};
    vs->listStruct.push_back(std::move(tint));
    // The text colour was pushed first, so begin() removes it and leaves count and fontSize. With
    // both left in, two bindings would write the same property.
    vs->listValue.erase(vs->listValue.begin());  // the colour is bound once, as a struct

    vs->SetState(1);
    engine.RunFrames(16);  // frame 16 shows t = 15/30
    const Color c = swatch->color();
    // Each channel is half of red plus half of blue: r = 0.5 + 0, b = 0 + 0.5, and a = 0.5 + 0.5
    // stays 1.
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.g, 0.0f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 1.0f, 1e-4f);
    EXPECT_NEAR(icon->localPosition.x, 2.0f, 1e-4f);
    EXPECT_NEAR(icon->localPosition.y, -1.0f, 1e-4f);
    EXPECT_NEAR(swatch->fontSize(), 15.0f, 1e-3f);
    // Integers: each weighted part is truncated, so 5 * 0.5 + 10 * 0.5 gives 2 + 5.
    EXPECT_EQ(swatch->count, 7);

    engine.RunSeconds(0.5f);
    // On arrival the end values are written exactly, so neither the tolerance nor the truncated 7
    // is carried over.
    EXPECT_EQ(swatch->color(), kBlue);
    EXPECT_EQ(swatch->count, 10);
}

TEST_F(VisualStateTest, ValuesThatDoNotBlendSwitchWhenTheTransitionArrives) {
    Timed(0.5f);
    auto one = std::make_shared<Pic>(Pic{"one"});
    auto two = std::make_shared<Pic>(Pic{"two"});
    Bind("lit", {"0", "1"});
    Bind("look", {"0", "2"});
    Bind("text", {"Good", "Perfect"});
    // The active flag belongs to the node, so the target is the icon and not the swatch on it.
    // Arriving in state 1 switches that node off, so the way back also checks that writes reach a
    // component on an inactive node.
    Bind("m_IsActive", {"1", "0"}, "", icon);
    VSValue ref;
    ref.property = "m_Sprite";
    ref.target = swatch;
    // Makes the binding take its values from stateRefs, one per state, instead of from the texts.
    ref.isReference = true;
    ref.stateRefs = {one, two};
    vs->listValue.push_back(std::move(ref));
    // Puts the values of state 0 on the objects. SetState(0) would be a repeat of the initial
    // state and do nothing.
    vs->SetStateWithoutTransition(0);
    ASSERT_EQ(swatch->sprite, one);

    struct Leg {
        int to;
        bool lit;
        Look look;
        const char* text;
        bool active;
        std::shared_ptr<Pic> sprite;
    };
    // Up and back down: both ways the start state's values hold until the end.
    const Leg legs[] = {{1, true, Look::Dark, "Perfect", false, two},
                        {0, false, Look::Plain, "Good", true, one}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.to);
        // The starting values are read from the objects before each leg, so the same checks serve
        // both directions.
        const bool startLit = swatch->lit;
        const Look startLook = swatch->look;
        const std::string startText = swatch->text();
        const bool startActive = icon->activeSelf();
        const auto startSprite = swatch->sprite;
        vs->SetState(leg.to);
        // Frame 30 shows 29/30 of the way. Even with nearly all the weight on the target, these
        // values must still be the old ones; they switch on frame 31.
        engine.RunFrames(30);
        ASSERT_TRUE(vs->isTweening);
        EXPECT_EQ(swatch->lit, startLit);
        EXPECT_EQ(swatch->look, startLook);
        EXPECT_EQ(swatch->text(), startText);
        EXPECT_EQ(icon->activeSelf(), startActive);
        EXPECT_EQ(swatch->sprite, startSprite);
        engine.Frame();
        ASSERT_FALSE(vs->isTweening);
        EXPECT_EQ(swatch->lit, leg.lit);
        EXPECT_EQ(swatch->look, leg.look);
        EXPECT_EQ(swatch->text(), leg.text);
        EXPECT_EQ(icon->activeSelf(), leg.active);
        EXPECT_EQ(swatch->sprite, leg.sprite);
    }
}

TEST_F(VisualStateTest, SetStateWithoutTransitionStopsARunningOneAndCanApplyDefaults) {
    Timed(0.5f);
    Bind("alpha", {"0", "1", "0.5"}, "0.25");
    auto* follower = icon->AddComponent<Follower>();
    vs->listeners = {follower};
    vs->SetState(1);
    engine.RunFrames(5);
    events.clear();

    // Unlike SetState, this call is accepted while a transition runs. It moves state, oldState and
    // targetState together, so nothing is left to blend from.
    vs->SetStateWithoutTransition(2);
    EXPECT_FALSE(vs->isTweening);
    EXPECT_EQ(vs->state, 2);
    EXPECT_EQ(vs->oldState, 2);
    EXPECT_EQ(vs->targetState, 2);
    EXPECT_EQ(swatch->alpha, 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"after"});  // no "before"
    // Taken after the jump, so that the jump's own notification is not counted against the frames
    // below. Those 40 frames would have covered the whole 0.5 s transition.
    const int changes = follower->changes;
    engine.RunFrames(40);  // the stopped transition never writes again
    EXPECT_EQ(swatch->alpha, 0.5f);
    EXPECT_EQ(follower->changes, changes);

    vs->SetStateWithoutTransition(3);  // one past the last state: every binding's default
    EXPECT_EQ(swatch->alpha, 0.25f);
    EXPECT_EQ(vs->stateName(), "");
    // The upper limit here is the default index 3, where SetState would stop at 2. The lower limit
    // is 0 for both.
    vs->SetStateWithoutTransition(10);
    EXPECT_EQ(vs->state, 3);
    vs->SetStateWithoutTransition(-4);
    EXPECT_EQ(vs->state, 0);
    EXPECT_EQ(swatch->alpha, 0.0f);

    // From the default index a normal change starts from what is shown.
    vs->SetStateWithoutTransition(3);
    vs->SetState(0);
    engine.RunFrames(16);
    // Half way, state 0 has the weight 0.5 and gives 0.5 * 0 = 0. The default index has no weight
    // of its own; a half share of its 0.25 would show as 0.125.
    EXPECT_NEAR(swatch->alpha, 0.0f, 1e-4f);
}

TEST_F(VisualStateTest, FractionalStatesBlendTheNeighbours) {
    Bind("alpha", {"0", "1", "3"});
    Bind("lit", {"0", "1", "1"});
    struct Case {
        float value;
        float state2;
        float alpha;
        bool lit;
    };
    // 1.25 mixes three quarters of state 1 with a quarter of state 2: 0.75 * 1 + 0.25 * 3 = 1.5. 7
    // and -1 are clamped to the ends 2 and 0. The flag does not blend: at 0.5, between off and on,
    // it reads off.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, false}, {1.25f, 1.25f, 1.5f, true}, {7, 2, 3, true}, {-1, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        events.clear();
        vs->SetState2(c.value);
        EXPECT_EQ(vs->state2, c.state2);
        EXPECT_FLOAT_EQ(swatch->alpha, c.alpha);
        EXPECT_EQ(swatch->lit, c.lit);
        // A fractional state raises only the closing event, so a handler for "before" hears
        // nothing of it.
        EXPECT_EQ(events, std::vector<std::string>{"after"});
    }
}

TEST_F(VisualStateTest, BindingsFollowTheNamingRules) {
    Node* other = Node::Create("Other", element);
    auto pic = std::make_shared<Pic>(Pic{"p"});
    Bind("m_FontData.m_FontSize", {"30", "40"});  // renamed
    Bind("size", {"1", "2"});                     // a property wins over a field of the same name
    Bind("weightField", {"5", "6"});              // a field when there is no property
    Bind("m_Count", {"3", "4"});                  // "m_Count" is the property "count"
    Bind("m_IsActive", {"1", "0"}, "", other);    // the object's own flag
    Bind("m_Bits", {"0", "9007199254740993"});    // a 64-bit mask, renamed, every bit kept
    VSValue ref;
    ref.property = "m_Sprite";
    ref.target = swatch;
    ref.isReference = true;
    // State 0 has an empty reference and state 1 a real one, so going to 1 and back writes both
    // kinds.
    ref.stateRefs = {ObjectRef{}, pic};
    vs->listValue.push_back(std::move(ref));
    vs->SetState(1);
    EXPECT_EQ(swatch->fontSize(), 40.0f);
    EXPECT_EQ(swatch->sizeByProperty, 2.0f);
    EXPECT_EQ(swatch->sizeField, 6.0f);
    EXPECT_EQ(swatch->count, 4);
    EXPECT_FALSE(other->activeSelf());
    EXPECT_EQ(swatch->sprite, pic);
    // This is 2^53 + 1. A trip through a double would round it to 9007199254740992.
    EXPECT_EQ(swatch->mask, 9007199254740993LL);
    vs->SetState(0);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(swatch->sprite, nullptr);  // an empty reference writes "none"

    EXPECT_EQ(VSRenamedProperty("m_Bits"), "m_value");
    EXPECT_EQ(VSRenamedProperty("orthographic size"), "orthographicSize");
    // Only renames are answered here; a name with no rename gives an empty string.
    EXPECT_EQ(VSRenamedProperty("m_Color"), "");
}

TEST_F(VisualStateTest, UnresolvableBindingsAreIgnoredAndTheRestStillWork) {
    LogCapture log;
    Bind("m_Nothing", {"1", "2"});
    Bind("alpha", {"1", "0.5"});
    Bind("color", {"1", "0"}, "", PropertyTarget{});  // no target
    // Bind has put the swatch in place of the empty target, so the target is cleared on the stored
    // binding.
    vs->listValue.back().target = {};
    Bind("activeSelf", {"1", "0"}, "", icon);  // read-only: cannot be written
    vs->SetState(1);
    EXPECT_EQ(swatch->alpha, 0.5f);
    // State 1 asks for 0, so an icon that is still active shows that nothing was written.
    EXPECT_TRUE(icon->activeSelf());
    // The first change resolves the bindings and keeps the outcome in type. The indexes follow the
    // order of the Bind calls above: 0, 2 and 3 failed, and 1 is the working alpha.
    EXPECT_EQ(vs->listValue[0].type, VSPropertyType::Ignore);
    EXPECT_EQ(vs->listValue[2].type, VSPropertyType::Ignore);
    EXPECT_EQ(vs->listValue[3].type, VSPropertyType::Ignore);
    EXPECT_EQ(vs->listValue[1].type, VSPropertyType::Normal);
    EXPECT_TRUE(log.Contains("no property \"m_Nothing\" on Icon (Swatch)"));
    log.Clear();
    vs->SetState(0);  // ignored for good: no second lookup, no second warning
    EXPECT_EQ(log.Count("no property"), 0u);
    EXPECT_EQ(swatch->alpha, 1.0f);
}

TEST_F(VisualStateTest, MissingAndUnreadableValuesFallBackToTheDefault) {
    LogCapture log;
    Bind("alpha", {"0.5"}, "0.1");      // no value for states 1 and 2
    Bind("count", {"3", "many"}, "9");  // not a number
    // Both lists are shorter than the list of states, so state 2 has no text of its own and alpha
    // takes its default.
    vs->SetState(2);
    EXPECT_EQ(swatch->alpha, 0.1f);
    vs->SetState(1);
    EXPECT_EQ(swatch->count, 9);
    EXPECT_EQ(log.Count("value \"many\" of \"count\" is not a int"), 1u);
    // Leaves state 1 and comes back, because asking for it again while it is current would apply
    // nothing.
    vs->SetState(0);
    vs->SetState(1);
    EXPECT_EQ(log.Count("is not a"), 1u);  // warned once

    // Neither the state nor the default reads: the property keeps its value.
    Bind("fontSize", {"x", "y", "z"}, "");
    // The new binding joins after several changes have already run, so resolving cannot be a step
    // done only once per element.
    vs->SetState(2);
    EXPECT_EQ(swatch->fontSize(), 10.0f);
}

TEST_F(VisualStateTest, PackedColourNameOnlyWarns) {
    LogCapture log;
    Bind("m_Color.rgba", {"4278190335", "16711935"});
    vs->SetState(1);
    // White is the colour the swatch starts with, so the packed number was not written.
    EXPECT_EQ(swatch->color(), Color::white());
    EXPECT_TRUE(log.Contains("Property not implement :: m_Color.rgba target: Icon (Swatch)"));

    // Built directly without a target, the accessor logs when it is written to. CreateFor refuses
    // earlier, for a missing target or an empty name, with a result that tests false.
    VSGetSet_GO noTarget(PropertyTarget{}, "m_IsActive");
    noTarget.SetValue(PropertyValue::Bool(false));
    EXPECT_TRUE(log.Contains(" InvokeTarget should not be null !"));
    EXPECT_FALSE(VSGetSet::CreateFor(PropertyTarget{}, "m_IsActive"));
    EXPECT_FALSE(VSGetSet::CreateFor(swatch, ""));
}

TEST_F(VisualStateTest, AfterChangeHandlersMayStartTheNextChange) {
    Timed(0.2f);
    Bind("alpha", {"0", "1", "2"});
    int chained = 0;
    // The address of the counter is the key under which the handler is added, and the same key
    // removes it below.
    vs->RegistAfterchange(&chained, [&] {
        // The count goes up on each call but only the first one asks for state 2, so the second
        // arrival does not start a third change.
        if (chained++ == 0) vs->SetState(2);
    });
    vs->SetState(1);
    engine.RunSeconds(0.25f);
    EXPECT_EQ(chained, 1);
    // The transition has to be marked as finished before its handlers run. Otherwise the request
    // made in the handler would be dropped like any other made on the way.
    EXPECT_TRUE(vs->isTweening);
    EXPECT_EQ(vs->targetState, 2);
    engine.RunSeconds(0.25f);
    EXPECT_EQ(chained, 2);
    EXPECT_EQ(swatch->alpha, 2.0f);

    vs->UnregistAfterchange(&chained);
    // This call raises the after event, so an unchanged count shows that the handler is gone.
    vs->SetStateWithoutTransition(0);
    EXPECT_EQ(chained, 2);
}

TEST_F(VisualStateTest, OverriddenBindingsUseTheirOwnCurve) {
    Timed(0.5f);
    Bind("alpha", {"0", "1"});
    Bind("fontSize", {"0", "10"});
    vs->listValue[1].overrideData.type = OverrideType::Override;
    vs->listValue[1].overrideData.curve = AnimationCurve::Constant(0, 1, 1);  // jumps straight to the end
    vs->SetState(1);
    engine.Frame();
    // On the first frame the shared curve still gives all the weight to state 0, while the binding
    // with its own curve already shows the end value.
    EXPECT_EQ(swatch->alpha, 0.0f);
    EXPECT_EQ(swatch->fontSize(), 10.0f);
    // Lets the transition finish, since a request made before that would be dropped.
    engine.RunSeconds(0.5f);

    // Its own weights are rebuilt for the next change.
    vs->SetState(0);
    engine.Frame();
    // The target is now state 0 and has full weight at once: 1 * 0 + 0 * 10 = 0. Weights kept from
    // the change before would show 10.
    EXPECT_EQ(swatch->fontSize(), 0.0f);
}

TEST_F(VisualStateTest, DestroyedElementLeavesTheUpdater) {
    Timed(0.5f);
    Bind("alpha", {"0", "1"});
    vs->SetState(1);
    engine.RunFrames(3);
    VisualStateHelper* helper = VisualStateHelper::Instance();
    EXPECT_EQ(helper->OnUpdate.Count(), 1u);
    EXPECT_EQ(helper->node()->name, "@VSHelper");
    // Destroyed in the middle of its transition. Its handler must be gone when this call returns,
    // or the next frames would update a component that no longer exists.
    DestroyImmediate(element);
    EXPECT_EQ(helper->OnUpdate.Count(), 0u);
    engine.RunFrames(3);
    EXPECT_EQ(VisualStateHelper::Instance(), helper);  // made once
}

// OnDrag shifts the amount between the two states, and OnEndDrag starts the transition that
// settles it. OnEndDrag returns true when the drag fell short and the element goes back, false
// when it carries on to the end; sign holds the direction of the settling.
TEST_F(VisualStateTest, ScrubbingFollowsTheDragAndSettlesWhereItEarned) {
    Timed(0.5f);
    vs->stateNames = {"Off", "On"};
    Bind("alpha", {"0", "1"});
    vs->SetStateWithoutTransition(0);

    vs->BeginDrag();
    vs->OnDrag(0.5f);
    EXPECT_NEAR(swatch->alpha, 0.5f, 1e-5f);
    events.clear();
    // Half way is not far enough: back to Off from half-way, in half the time.
    EXPECT_TRUE(vs->OnEndDrag(+1));
    EXPECT_EQ(vs->sign, -1);
    EXPECT_TRUE(vs->isTweening);
    vs->BeginDrag();  // ignored while it runs
    vs->OnDrag(0.4f);
    // Half of the way takes half of the 0.5 s, so 0.25 s are enough. The 0.4 dragged above must
    // have had no effect.
    engine.RunSeconds(0.3f);
    EXPECT_FALSE(vs->isTweening);
    EXPECT_EQ(vs->state, 0);
    EXPECT_EQ(swatch->alpha, 0.0f);
    // Settling raises the pair of events even though it ends in the state it started from.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

    vs->BeginDrag();
    vs->OnDrag(0.95f);
    EXPECT_FALSE(vs->OnEndDrag(+1));
    EXPECT_EQ(vs->sign, 1);
    // Only 0.05 of the way is left, which takes 0.05 * 0.5 s = 0.025 s.
    engine.RunSeconds(0.1f);
    EXPECT_EQ(vs->state, 1);
    EXPECT_EQ(swatch->alpha, 1.0f);

    // Dragging down from On: past 10 % short of Off is not enough.
    vs->BeginDrag();
    vs->OnDrag(-0.5f);
    EXPECT_TRUE(vs->OnEndDrag(-1));
    engine.RunSeconds(0.5f);
    EXPECT_EQ(vs->state, 1);
    EXPECT_EQ(swatch->alpha, 1.0f);

    // Drags are clamped to the ends.
    vs->BeginDrag();
    vs->OnDrag(-5);
    EXPECT_EQ(vs->curAmount, 0.0f);
    // The drag has already reached Off, so this counts as arriving and not as going back.
    EXPECT_FALSE(vs->OnEndDrag(-1));
    engine.RunSeconds(0.1f);
    EXPECT_EQ(vs->state, 0);
}

TEST_F(VisualStateTest, ScrubbingNeedsTwoStates) {
    vs->stateNames = {"Only"};
    Bind("alpha", {"0.5"});
    vs->BeginDrag();
    vs->OnDrag(0.5f);
    EXPECT_FALSE(vs->OnEndDrag(1));
    // The swatch still has its initial alpha and not the bound 0.5: with one state there is
    // nothing to drag between.
    EXPECT_EQ(swatch->alpha, 1.0f);
    // With no states there is no index to clamp to, so both calls must return without raising an
    // event.
    vs->stateNames.clear();
    vs->SetState(0);
    vs->SetState2(0.5f);
    EXPECT_TRUE(events.empty());
}

TEST(StateWeightsTest, TargetTakesProgressAndTheOthersShareTheChange) {
    std::vector<AmountData> w;
    // An empty list is sized to the number of states and starts with all the weight on state 1.
    // The target takes the progress 0.25, which leaves 1 - 0.25 = 0.75.
    UpdateStateWeights(w, 4, 1, 3, 0.25f);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1].amount, 0.75f);
    EXPECT_EQ(w[3].amount, 0.25f);
    // States that take no part in the change are marked, which is different from taking part with
    // the weight 0.
    EXPECT_TRUE(w[0].wasIgnore);
    EXPECT_TRUE(w[2].wasIgnore);
    EXPECT_FALSE(w[1].wasIgnore);
    UpdateStateWeights(w, 4, 1, 3, 1.0f);
    EXPECT_EQ(w[1].amount, 0.0f);  // exactly: no drift from many small steps
    EXPECT_EQ(w[3].amount, 1.0f);

    // Three taking part (as a scrub can leave them): the change is split evenly.
    w = {{0.5f, false}, {0.5f, false}, {0, false}};
    // The target rises from 0 to 0.6, and the other two give up 0.3 each: 0.5 - 0.3 = 0.2.
    UpdateStateWeights(w, 3, 0, 2, 0.6f);
    EXPECT_FLOAT_EQ(w[0].amount, 0.2f);
    EXPECT_FLOAT_EQ(w[1].amount, 0.2f);
    EXPECT_FLOAT_EQ(w[2].amount, 0.6f);

    // Coming from the default index (no state), the target simply fades in.
    w.clear();
    // The start index 3 equals the number of states, so it has no entry to take weight from.
    UpdateStateWeights(w, 3, 3, 0, 0.5f);
    EXPECT_EQ(w[0].amount, 0.5f);
    EXPECT_EQ(w[1].amount, 0.0f);

    w.clear();
    UpdateStateWeights(w, 3, 1, 1, 0.0f);
    // When start and target are the same state it keeps its full weight, even at progress 0.
    EXPECT_EQ(w[1].amount, 1.0f);
}
