/*
 * Checks tweens, easing curves and sequences by running an engine with a fixed step and comparing
 * values, callbacks and handles after a counted number of frames. A Tween function creates an
 * animation and returns a handle, and chained calls on the handle set it up before its first step.
 * A sequence takes over tweens and plays them on its own timeline. A finished tween is killed
 * unless told otherwise, and its handle then does nothing. A time of t seconds is reached on frame
 * 60 t, and most frame counts below follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/core/TweenManager.h"

using namespace platform;

namespace {

struct TweenTest : testing::Test {
    // Must stay before node: members are built in this order and Node::Create is not handed an
    // engine.
    Engine engine;  // fixed step of 1/60 s
    Node* node = Node::Create("n");
    std::vector<std::string> calls;

    TweenManager& tweens() { return engine.GetSystem<TweenManager>(); }
    // Returns a callback that appends the given word to calls. The word is copied into it, so a
    // temporary argument is fine.
    auto Record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

// Every frame, records the node's x during LateUpdate (after the tween step of the same frame).
struct LateProbe : Component {
    // Belongs to the test, which must keep the vector alive as long as frames run.
    std::vector<float>* seen;
    explicit LateProbe(std::vector<float>* s) : seen(s) {}
    void LateUpdate() override { seen->push_back(node()->localPosition.x); }
};

}  // namespace

// ---- easing curves

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndParsesByName) {
    // Casting the index to Ease relies on the values running from 0 to kEaseCount - 1 without
    // gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        // Exact comparison, not near: a tween has to start and land on its end values without a
        // rounding remainder.
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);  // clamped
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
        Ease parsed{};
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
        // Symmetric curves cross the middle at the middle.
        if (EaseName(e).substr(0, 5) == "InOut") {
            EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-6f);
        }
    }
    Ease unused{};
    // One letter too many must fail, not match the valid name it begins with.
    EXPECT_FALSE(ParseEase("OutQuadd", unused));
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // At t = 0.5, OutQuad is 1 - 0.5^2 = 0.75 and InExpo is 2^(10 * (0.5 - 1)) = 1/32. InOutQuad
    // at 0.25 is 2 * 0.25^2 = 0.125. OutBounce falls in its second arc: 7.5625 * (0.5 - 1.5 /
    // 2.75)^2 + 0.75 = 0.765625. The In forms are mirrored, so InBounce is 1 - 0.765625 =
    // 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::InExpo, 0.5f, 1.0f / 32},
        {Ease::OutExpo, 0.5f, 1 - 1.0f / 32},
        // Back: t^2 * ((s + 1) t - s) with s = 1.70158
        {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {Ease::OutBack, 0.5f, 1 - 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EaseTest, BackAndElasticOvershoot) {
    // Minimums start at 1 and maximums at 0, the opposite ends of the normal range, so the samples
    // have to move them.
    float inBackMin = 1, outBackMax = 0, outElasticMax = 0, inElasticMin = 1;
    for (int i = 1; i < 100; ++i) {
        const float t = static_cast<float>(i) / 100;
        inBackMin = std::min(inBackMin, EaseValue(Ease::InBack, t));
        outBackMax = std::max(outBackMax, EaseValue(Ease::OutBack, t));
        outElasticMax = std::max(outElasticMax, EaseValue(Ease::OutElastic, t));
        inElasticMin = std::min(inElasticMin, EaseValue(Ease::InElastic, t));
    }
    EXPECT_NEAR(inBackMin, -0.1f, 0.01f);  // the classic 10 % dip
    EXPECT_NEAR(outBackMax, 1.1f, 0.01f);
    EXPECT_GT(outElasticMax, 1.0f);
    EXPECT_LT(inElasticMin, 0.0f);
    // A larger overshoot dips further.
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f, 3.0f, 0), EaseValue(Ease::InBack, 0.3f));
}

// ---- timing and values

TEST_F(TweenTest, ReachesTheExactEndOnTheCountedFrameWithEveryEase) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        // Set back for each ease. These decimals have no exact binary form, so start plus
        // difference could miss the end by a rounding step; the last write has to be the end value
        // itself.
        node->localPosition = {0.1f, 0.3f, 0};
        const Vec3 end{0.7f, -0.35f, 0.2f};
        int completed = 0;
        TweenHandle h = Tween::LocalMove(node, end, 0.5f).SetEase(e).OnComplete([&] { ++completed; });
        // One frame short of the end, to show that rounding in the summed time does not finish the
        // tween early.
        engine.RunFrames(29);  // 0.5 s at 60 fps = 30 frames
        EXPECT_TRUE(h.IsPlaying());
        EXPECT_EQ(completed, 0);
        engine.Frame();
        EXPECT_EQ(node->localPosition, end);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(h.IsActive());  // auto-killed
        engine.RunFrames(5);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, LinearMidpointAndDefaultEase) {
    Tween::LocalMoveX(node, 1.0f, 1.0f).SetEase(Ease::Linear);
    engine.RunFrames(30);
    EXPECT_NEAR(node->localPosition.x, 0.5f, 1e-4f);

    Node* other = Node::Create("o");
    Tween::LocalMoveX(other, 1.0f, 1.0f);  // the default is OutQuad
    engine.RunFrames(30);
    // Half the time gives 1 - 0.5^2 = 0.75 with OutQuad; a linear default would give 0.5.
    EXPECT_NEAR(other->localPosition.x, 0.75f, 1e-4f);
}

TEST_F(TweenTest, WorldMoveAndAxisMovesUnderAScaledParent) {
    node->localPosition = {10, 0, 0};
    node->localScale = {2, 2, 1};
    Node* child = Node::Create("c", node);
    child->localPosition = {1, 1, 0};
    // The target is in world space. The parent sits at x = 10 with scale 2, so world x 20 becomes
    // local (20 - 10) / 2 = 5.
    Tween::Move(child, {20, 6, 0}, 0.25f);
    engine.RunFrames(15);
    EXPECT_NEAR(child->position().x, 20, 1e-4f);
    EXPECT_NEAR(child->position().y, 6, 1e-4f);
    EXPECT_NEAR(child->localPosition.x, 5, 1e-4f);

    Tween::MoveY(child, 0, 0.25f);
    engine.RunFrames(15);
    EXPECT_NEAR(child->position().x, 20, 1e-4f);  // the other axis is untouched
    EXPECT_NEAR(child->position().y, 0, 1e-4f);
    EXPECT_NEAR(child->localPosition.y, 0, 1e-4f);
}

TEST_F(TweenTest, ValuesSeenInLateUpdateAreThisFramesStep) {
    std::vector<float> seen;
    node->AddComponent<LateProbe>(&seen);
    // Two frames long. If LateUpdate came before the tween step, the first value seen would be 0
    // instead of 0.5.
    Tween::LocalMoveX(node, 1.0f, 2.0f / 60).SetEase(Ease::Linear);
    engine.RunFrames(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.5f, 1e-4f);
    EXPECT_EQ(seen[1], 1.0f);
    EXPECT_EQ(seen[2], 1.0f);
}

TEST_F(TweenTest, DelayWaitsAndStartValueIsReadWhenTheDelayEnds) {
    TweenHandle h =
        Tween::LocalMoveX(node, 1.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart(Record("start"));
    // Still inside the delay of 30 frames: no start callback, and the delay does not count as
    // elapsed time.
    engine.RunFrames(20);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(h.Elapsed(), 0.0f);
    node->localPosition.x = 0.5f;  // moved by someone else during the delay
    engine.RunFrames(10);
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    // Half of the tween's own 0.5 s has passed: 0.5 + 0.5 * 0.5 = 0.75. A start value read at
    // creation would give 0.5.
    engine.RunFrames(15);
    EXPECT_NEAR(node->localPosition.x, 0.75f, 1e-3f);  // from 0.5, not from 0
    engine.RunFrames(15);
    EXPECT_EQ(node->localPosition.x, 1.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        LoopType type;
        int loops;
        float at45;  // value after 0.75 s, in the second loop
        float end;
    };
    // After 45 frames of 30-frame loops, the second loop is half done. Restart and Yoyo are then
    // both at 0.5, one going up and one coming back. Incremental adds the first loop's distance,
    // giving 1.5 and an end of 2.
    const Case cases[] = {
        {LoopType::Restart, 3, 0.5f, 1.0f},
        {LoopType::Yoyo, 2, 0.5f, 0.0f},  // an even count of yoyo loops ends at the start
        {LoopType::Yoyo, 3, 0.5f, 1.0f},
        {LoopType::Incremental, 2, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        // Type and loop count together tell the two Yoyo rows apart in a failure message.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loops);
        node->localPosition = {};
        int completed = 0;
        TweenHandle h = Tween::LocalMoveX(node, 1.0f, 0.5f)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnComplete([&] { ++completed; });
        engine.RunFrames(45);
        EXPECT_NEAR(node->localPosition.x, c.at45, 1e-3f);
        EXPECT_EQ(h.CompletedLoops(), 1);
        // Runs whatever remains of the 30 frames per loop: 15 more for two loops, 45 more for
        // three.
        engine.RunFrames(30 * c.loops - 45);
        EXPECT_EQ(node->localPosition.x, c.end);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenTest, InfiniteLoopsNeverCompleteButCanBeKilled) {
    int completed = 0, killed = 0;
    TweenHandle h = Tween::LocalMoveX(node, 1.0f, 0.1f)
                        .SetLoops(-1, LoopType::Yoyo)
                        .OnComplete([&] { ++completed; })
                        .OnKill([&] { ++killed; });
    // 10 s, or 100 loops of 0.1 s.
    engine.RunFrames(600);
    EXPECT_TRUE(h.IsPlaying());
    h.Complete();  // no end to jump to
    EXPECT_TRUE(h.IsPlaying());
    // Asks for completion first, but an endless tween has no end, so OnKill fires and OnComplete
    // does not.
    h.Kill(true);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, CallbackOrderAndTheValueTheySee) {
    float atComplete = -1;
    // 0.05 s is three frames, hence three updates. On the last one the end value is written first,
    // then the update, complete and kill callbacks follow in that order. The two frames left over
    // must add nothing.
    Tween::LocalMoveX(node, 2.0f, 0.05f)
        .OnStart(Record("start"))
        .OnUpdate(Record("update"))
        .OnComplete([&] {
            atComplete = node->localPosition.x;
            calls.push_back("complete");
        })
        .OnKill(Record("kill"));
    engine.RunFrames(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "update", "update", "update", "complete", "kill"}));
    EXPECT_EQ(atComplete, 2.0f);
}

TEST_F(TweenTest, PauseAndPlay) {
    TweenHandle h = Tween::LocalMoveX(node, 1.0f, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(15);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    const float x = node->localPosition.x;
    // Paused frames do not count toward the duration: 15 before the pause and 15 after it make up
    // the full 30.
    engine.RunFrames(30);
    EXPECT_EQ(node->localPosition.x, x);
    h.Play();
    engine.RunFrames(15);
    EXPECT_EQ(node->localPosition.x, 1.0f);
}

TEST_F(TweenTest, UnscaledTweensAndRealTimeDelayedCallsRunWhileTimeIsStopped) {
    Node* scaled = Node::Create("scaled");
    // Stops game time while frames keep running, so tweens on scaled time stand still and unscaled
    // ones go on.
    Time::timeScale = 0;
    Tween::LocalMoveX(node, 1.0f, 0.5f).SetUpdate(Unscaled);
    Tween::LocalMoveX(scaled, 1.0f, 0.5f);
    int realCalls = 0, gameCalls = 0;
    // Delayed calls run on real time by default; the next one passes false to follow game time.
    Tween::DelayedCall(0.5f, [&] { ++realCalls; });
    Tween::DelayedCall(
        0.5f, [&] { ++gameCalls; }, /*unscaled=*/false);
    engine.RunFrames(30);
    EXPECT_EQ(node->localPosition.x, 1.0f);
    EXPECT_EQ(scaled->localPosition.x, 0.0f);
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(gameCalls, 0);
    Time::timeScale = 1;
    // The scaled tween and call made no progress while time stood still, so they now need their
    // full 30 frames.
    engine.RunFrames(30);
    EXPECT_EQ(scaled->localPosition.x, 1.0f);
    EXPECT_EQ(gameCalls, 1);
    EXPECT_EQ(realCalls, 1);
}

TEST_F(TweenTest, DelayedCallFiresOnceOnTheCountedFrame) {
    int n = 0;
    TweenHandle h = Tween::DelayedCall(1.0f, [&] { ++n; });
    engine.RunFrames(59);
    EXPECT_EQ(n, 0);
    engine.Frame();
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(h.IsActive());
    // Completing a call that has already fired must not fire it again.
    h.Complete();
    engine.RunFrames(10);
    EXPECT_EQ(n, 1);
}

TEST_F(TweenTest, IntCountUpWritesEveryStepAndLandsOnTheTarget) {
    std::vector<int> values;
    Tween::Int(0, 1234, 1.0f, [&](int v) { values.push_back(v); });
    engine.RunFrames(70);
    // One write per frame of the 1 s duration. The start value is not written separately, and the
    // ten extra frames write nothing.
    ASSERT_EQ(values.size(), 60u);
    EXPECT_EQ(values.back(), 1234);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i - 1], values[i]);

    float f = 0;
    Color c = Color::white();
    // The getter supplies the start value and the setter receives each step. Both hold references
    // to locals that go away before the fixture's engine does, so the six frames below must finish
    // these tweens.
    Tween::To([&] { return f; }, [&](float v) { f = v; }, 0.25f, 0.1f);
    Tween::To([&] { return c; }, [&](Color v) { c = v; }, Color::white().WithAlpha(0), 0.1f);
    engine.RunFrames(6);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(c, Color(1, 1, 1, 0));
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsExactlyToTheStart) {
    node->localScale = {1, 1, 1};
    // The starting values lie outside the expected range, so the first update replaces both.
    float maxX = 0, minX = 10;
    // The last argument is the elasticity: 1 lets the scale swing below its start, 0 below keeps
    // it at or above.
    TweenHandle h = Tween::PunchScale(node, {0.3f, 0.3f, 0}, 0.5f, 10, 1).OnUpdate([&] {
        maxX = std::max(maxX, node->localScale.x);
        minX = std::min(minX, node->localScale.x);
    });
    engine.RunFrames(30);
    EXPECT_FALSE(h.IsActive());
    // Exact, so repeated punches do not make the scale drift.
    EXPECT_EQ(node->localScale, Vec3(1, 1, 1));
    EXPECT_NEAR(maxX, 1.3f, 0.02f);
    EXPECT_LT(minX, 1.0f);  // swings past the start

    // No elasticity: it never goes below where it started.
    minX = 10;
    Tween::PunchScale(node, {0.3f, 0.3f, 0}, 0.5f, 10, 0).OnUpdate([&] {
        minX = std::min(minX, node->localScale.x);
    });
    engine.RunFrames(30);
    EXPECT_GE(minX, 1.0f - 1e-5f);
    EXPECT_EQ(node->localScale, Vec3(1, 1, 1));
}

// ---- sequences

TEST_F(TweenTest, SequenceLaysOutAppendJoinInsertIntervalsAndCallbacks) {
    // Pairs each label with the frame on which its callback ran.
    std::vector<std::pair<std::string, long>> starts;
    auto mark = [&](std::string what) {
        return [&starts, what] { starts.emplace_back(what, Time::frameCount); };
    };
    Node* b = Node::Create("b");
    Node* c = Node::Create("c");
    Node* d = Node::Create("d");
    Sequence s = Tween::Sequence();
    // Join starts together with the last appended item, so c starts with b. Insert takes an
    // absolute time and leaves the end of the sequence where it was. PrependInterval moves
    // everything already placed, including d.
    s.Append(Tween::LocalMoveX(node, 1, 0.5f).OnStart(mark("a")))         // 0.0 - 0.5
        .AppendInterval(0.25f)                                            // 0.5 - 0.75
        .Append(Tween::LocalMoveX(b, 1, 0.5f).OnStart(mark("b")))         // 0.75 - 1.25
        .Join(Tween::LocalMoveX(c, 1, 0.25f).OnStart(mark("c")))          // 0.75 - 1.0
        .Insert(0.25f, Tween::LocalMoveX(d, 1, 0.5f).OnStart(mark("d")))  // 0.25 - 0.75
        .AppendCallback(mark("cb"))                                       // 1.25
        .PrependInterval(0.5f)                                            // everything 0.5 s later
        .OnComplete(mark("done"));
    // The items end at 1.25 s, and the interval put in front adds 0.5.
    EXPECT_FLOAT_EQ(s.Duration(), 1.75f);
    engine.RunFrames(120);
    // Frame k ends at k/60 s: a start at time t is seen on frame 60 t (the first step reaching it).
    const std::vector<std::pair<std::string, long>> expected = {{"a", 30}, {"d", 45},   {"b", 75},
                                                                {"c", 75}, {"cb", 105}, {"done", 105}};
    // The order matters too: b comes before c on the shared frame 75, and the callback at the very
    // end runs before the sequence's own OnComplete on frame 105.
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(node->localPosition.x, 1);
    EXPECT_EQ(b->localPosition.x, 1);
    EXPECT_EQ(c->localPosition.x, 1);
    EXPECT_EQ(d->localPosition.x, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceHandsOverTheSameValueAndLoops) {
    int callbacks = 0;
    Sequence s = Tween::Sequence();
    s.Append(Tween::LocalMoveX(node, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::LocalMoveX(node, 3, 0.5f).SetEase(Ease::Linear))  // starts from 1
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2, LoopType::Restart);
    // 0.75 s is half way through the second tween, from 1 to 3, which gives 2. It takes its start
    // from where the first tween ended.
    engine.RunFrames(45);
    EXPECT_NEAR(node->localPosition.x, 2, 1e-3f);
    engine.RunFrames(30);  // 1.25 s: second loop, first tween half way from the original start
    EXPECT_NEAR(node->localPosition.x, 0.5f, 1e-3f);
    EXPECT_EQ(callbacks, 1);
    engine.RunFrames(45);
    EXPECT_EQ(node->localPosition.x, 3);
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(s.IsActive());

    // The first sequence left x at 3; the yoyo has to begin at 0 for its end value to mean
    // anything.
    node->localPosition.x = 0;
    Sequence yoyo = Tween::Sequence();
    yoyo.Append(Tween::LocalMoveX(node, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::LocalMoveX(node, 3, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    // 0.25 s into the way back matches 0.75 s on the way out, so x is 2 again.
    engine.RunFrames(75);  // 1.25 s: on the way back, in the second tween
    EXPECT_NEAR(node->localPosition.x, 2, 1e-3f);
    engine.RunFrames(45);
    EXPECT_EQ(node->localPosition.x, 0);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenTest, SequenceFinishesItemsItJumpsOverInOneStep) {
    Node* b = Node::Create("b");
    int done = 0;
    Sequence s = Tween::Sequence();
    // Both items together last 0.01 s, less than one frame. Each must still write its end value
    // and fire its own OnComplete, although no frame falls inside it.
    s.Append(Tween::LocalMoveX(node, 1, 0.005f).OnComplete([&] {
         ++done;
     })).Append(Tween::LocalMoveX(b, 2, 0.005f).OnComplete([&] { ++done; }));
    engine.Frame();  // 1/60 s covers both
    EXPECT_EQ(node->localPosition.x, 1);
    EXPECT_EQ(b->localPosition.x, 2);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceRefusesTweensItCannotDrive) {
    LogCapture log;
    TweenHandle running = Tween::LocalMoveX(node, 1, 1);
    engine.Frame();
    Sequence s = Tween::Sequence();
    s.Append(running);  // already started
    TweenHandle inner = Tween::Scale(node, 2, 0.5f);
    s.Append(inner);
    Sequence other = Tween::Sequence();
    other.Append(inner);  // already owned by s
    inner.Kill();         // inner tweens obey their sequence only
    EXPECT_TRUE(inner.IsActive());
    // Three calls are refused. Appending running and appending inner a second time count as "add
    // ignored"; that second append and the Kill count as "inside a sequence".
    EXPECT_EQ(log.Count("add ignored"), 2u);
    EXPECT_EQ(log.Count("inside a sequence"), 2u);
    // Only inner was taken in; the refused tween would have added its 1 s.
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    engine.RunFrames(30);
    EXPECT_EQ(node->localScale, Vec3(2, 2, 2));
    EXPECT_FALSE(inner.IsActive());  // went with its sequence
}

// ---- killing and completing

TEST_F(TweenTest, KillByTargetWithAndWithoutCompleting) {
    Node* other = Node::Create("other");
    int completed = 0, killed = 0;
    Tween::LocalMoveX(node, 1, 1).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Tween::Scale(node, 2, 1).OnComplete([&] { ++completed; });
    TweenHandle keep = Tween::LocalMoveX(other, 1, 1);
    // Just an address to serve as the target. Its value is not used.
    int custom = 0;
    float value = 0;
    // A plain value tween drives no node, so SetTarget gives it something that Kill can find it
    // by.
    Tween::Float(0, 1, 1, [&](float v) { value = v; }).SetTarget(&custom);
    engine.RunFrames(10);

    const float x = node->localPosition.x;
    // Matches both tweens on node, the move and the scale, and returns how many it ended.
    EXPECT_EQ(Tween::Kill(node), 2);
    EXPECT_EQ(node->localPosition.x, x);  // left where it was
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(Tween::IsTweening(node));
    EXPECT_TRUE(keep.IsPlaying());

    // With complete set, the end value is written before the tween goes. A second Kill finds
    // nothing and returns 0.
    EXPECT_EQ(Tween::Kill(&custom, /*complete=*/true), 1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(Tween::Kill(&custom), 0);

    // Callbacks can still be added while the tween is running.
    keep.OnComplete([&] { ++completed; });
    EXPECT_EQ(Tween::Kill(other, true), 1);
    EXPECT_EQ(other->localPosition.x, 1);
    EXPECT_EQ(completed, 1);
    engine.RunFrames(60);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, CompleteFiresOnCompleteOnceEvenWhenKept) {
    int completed = 0;
    TweenHandle h = Tween::LocalMoveX(node, 1, 1).SetAutoKill(false).OnComplete([&] { ++completed; });
    // Completing works even before the first frame, by jumping straight to the end value.
    h.Complete();  // before its first step
    h.Complete();
    EXPECT_EQ(node->localPosition.x, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FALSE(h.IsPlaying());
    // More frames than the duration: the kept tween must not play on or report completion again.
    engine.RunFrames(70);
    EXPECT_EQ(completed, 1);
    h.Kill(true);  // already complete: just killed
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, RestartPlaysAKeptTweenAgain) {
    int completed = 0;
    TweenHandle h = Tween::LocalMoveX(node, 1, 0.5f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
        ++completed;
    });
    engine.RunFrames(30);
    EXPECT_EQ(completed, 1);
    h.Restart();
    // Restart writes the start value at once, without waiting for the next frame.
    EXPECT_EQ(node->localPosition.x, 0);
    engine.RunFrames(15);
    EXPECT_NEAR(node->localPosition.x, 0.5f, 1e-3f);
    engine.RunFrames(15);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, KillFromItsOwnCallbackIsSafe) {
    // Declared before the tween so that the callback can refer to it. It is assigned before a
    // frame runs, and so before the callback first uses it.
    TweenHandle h;
    int updates = 0, killed = 0;
    h = Tween::LocalMoveX(node, 1, 1).OnUpdate([&] {
        // Kill(true) writes the end value and so calls this callback again from within itself. By
        // then the counter is 4, so the test does not match and Kill is not entered a second time.
        if (++updates == 3) h.Kill(true);
    });
    h.OnKill([&] { ++killed; });
    engine.RunFrames(10);
    EXPECT_EQ(updates, 4);  // the completing write reports once more
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(node->localPosition.x, 1);
}

// ---- lifetime

TEST_F(TweenTest, TweenDiesSilentlyWithItsNode) {
    Node* parent = Node::Create("parent");
    Node* child = Node::Create("child", parent);
    int calls = 0;
    TweenHandle a = Tween::Scale(child, 3, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    TweenHandle b = Tween::LocalMove(child, {5, 5, 0}, 1).OnKill([&] { ++calls; });
    Sequence s = Tween::Sequence();
    // The first item drives node, which survives, and the second drives the child, which does not.
    // Losing one item's node ends the whole sequence.
    s.Append(Tween::LocalMoveX(node, 1, 0.5f)).Append(Tween::Scale(child, 2, 0.5f)).OnComplete([&] {
        ++calls;
    });
    engine.RunFrames(10);
    // Drops the updates of the first ten frames, which are expected.
    calls = 0;
    Destroy(parent);  // the child goes with it at the end of the frame
    engine.Frame();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(s.IsActive());  // a sequence dies whole
    // Callbacks during the destroying frame itself are allowed; after it the count must stand
    // still.
    const int afterDestroy = calls;
    engine.RunFrames(120);
    EXPECT_EQ(calls, afterDestroy);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    // Handles of dead tweens do nothing.
    a.SetEase(Ease::InBack).SetLoops(3).Kill(true);
    b.Complete();
    s.Append(Tween::LocalMoveX(node, 2, 1)).Restart();
}

TEST_F(TweenTest, NodeDestroyedImmediatelyFromATweenCallback) {
    Node* victim = Node::Create("victim");
    Tween::Scale(victim, 2, 1);
    // Created between the two tweens on victim, so the node disappears in the middle of a pass,
    // with one of its tweens already stepped and one still to come.
    Tween::LocalMoveX(node, 1, 0.1f).OnComplete([&] { DestroyImmediate(victim); });
    Tween::LocalMove(victim, {1, 1, 0}, 1);  // after the killer in the list: must not write into freed memory
    engine.RunFrames(30);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, LinkedComponentEndsItsTween) {
    struct Fader : Component {
        float alpha = 1;
    };
    auto* f = node->AddComponent<Fader>();
    // The getter and setter hold a bare pointer to f, which the tween cannot see. SetLink ties the
    // tween's life to the component, while SetTarget only makes it findable.
    TweenHandle h = Tween::To([f] { return f->alpha; }, [f](float a) { f->alpha = a; }, 0.0f, 1.0f)
                        .SetTarget(f)
                        .SetLink(f);
    engine.RunFrames(10);
    Destroy(f);
    engine.RunFrames(60);
    EXPECT_FALSE(h.IsActive());
}

// Does not use the fixture, because the engine has to be destroyed while the handles still exist.
TEST(TweenLifetimeTest, HandleOutlivesItsEngine) {
    TweenHandle h;
    Sequence s;
    {
        Engine engine;
        Node* n = Node::Create("n");
        h = Tween::Scale(n, 2, 1);
        s = Tween::Sequence();
        engine.RunFrames(3);
        EXPECT_TRUE(h.IsActive());
    }
    // The manager went with the engine, so a handle must notice that itself and turn each call
    // into a harmless no-op, chained calls included.
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(s.IsPlaying());
    h.Kill();
    h.Complete();
    s.AppendInterval(1).Play();
    EXPECT_EQ(h.Elapsed(), 0.0f);
}

TEST_F(TweenTest, TweenMadeInACallbackStartsNextFrame) {
    TweenHandle second;
    // Runs inside the tween step of the first frame. The new tween must wait for the next pass: it
    // lasts one frame, so stepping it at once would already put x at 1.
    Tween::DelayedCall(
        1.0f / 60, [&] { second = Tween::LocalMoveX(node, 1, 1.0f / 60); }, false);
    engine.Frame();
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_EQ(node->localPosition.x, 0);
    engine.Frame();
    EXPECT_EQ(node->localPosition.x, 1);
}
