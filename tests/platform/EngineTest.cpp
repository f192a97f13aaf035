/*
 * Pins down the order in which the engine calls component hooks, applies destruction, moves time
 * and resumes coroutines. Probes write each hook to a shared list, and a test runs frames and
 * compares what was added since it last looked. Frames advance time by a fixed 1/60 s, so
 * coroutine wake-ups can be checked to the exact frame number. Nodes are created without naming an
 * engine and belong to the current one, so an engine has to exist first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

// Points at the running fixture's list. SetUp sets it before a test body adds its first Probe, and
// it is valid only as long as that fixture lives.
std::vector<std::string>* g_calls;

// Writes one entry such as "a.Update" per hook, so the order across several components shows in a
// single list.
struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    void Log(const char* what) { g_calls->push_back(tag + "." + what); }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

struct EngineTest : testing::Test {
    std::vector<std::string> calls;  // before the engine: its destructor still logs
    Engine engine;
    void SetUp() override { g_calls = &calls; }
    // Hands over the entries and leaves the list empty, so each comparison covers only what
    // happened since the previous Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(EngineTest, LifecycleRunsInOrder) {
    Node* n = Node::Create("a");
    n->AddComponent<Probe>("a");
    // Awake and OnEnable run inside AddComponent, while Start waits for the next frame.
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate"}));
    Destroy(n);
    EXPECT_EQ(Take(), Calls{});  // deferred to the end of the frame
    engine.Frame();
    // A node destroyed between frames still gets a full frame of updates before OnDisable and
    // OnDestroy.
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    engine.Frame();
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(EngineTest, ComponentUnderInactiveParentWakesWhenParentActivates) {
    Node* parent = Node::Create("p");
    // The parent is switched off before the child exists, so even Awake is held back until the
    // parent becomes active.
    parent->SetActive(false);
    Node* child = Node::Create("c", parent);
    child->AddComponent<Probe>("c");
    engine.Frame();
    EXPECT_EQ(Take(), Calls{});
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"c.Start", "c.Update", "c.LateUpdate"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), Calls{"c.OnDisable"});
    parent->SetActive(true);
    EXPECT_EQ(Take(), Calls{"c.OnEnable"});  // Awake and Start run once only
}

TEST_F(EngineTest, DisabledComponentNeitherUpdatesNorDisablesTwice) {
    auto* p = Node::Create("a")->AddComponent<Probe>("a");
    engine.Frame();
    Take();
    p->SetEnabled(false);
    // The second call changes nothing, so no second OnDisable may follow.
    p->SetEnabled(false);
    EXPECT_EQ(Take(), Calls{"a.OnDisable"});
    engine.Frame();
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(EngineTest, DestroyDuringUpdateIsSafe) {
    // Destroys another node and its own from within Update, while the engine is still walking
    // through the components.
    struct Killer : Component {
        Node* victim;
        explicit Killer(Node* v) : victim(v) {}
        void Update() override {
            Destroy(victim);
            Destroy(victim);  // twice is harmless
            Destroy(node());
        }
    };
    Node* victim = Node::Create("v");
    victim->AddComponent<Probe>("v");
    Node::Create("k")->AddComponent<Killer>(victim);
    Node::Create("w")->AddComponent<Probe>("w");
    Take();
    engine.Frame();
    // Each phase finishes for all components before the next begins. The victim still gets its
    // Update and LateUpdate because destruction waits for the end of the frame, after which only
    // "w" is left under the root.
    EXPECT_EQ(Take(), (Calls{"v.Start", "w.Start", "v.Update", "w.Update", "v.LateUpdate", "w.LateUpdate",
                             "v.OnDisable", "v.OnDestroy"}));
    EXPECT_EQ(engine.root()->childCount(), 1u);
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"w.Update", "w.LateUpdate"}));
}

TEST_F(EngineTest, ComponentAddedDuringUpdateStartsNextFrame) {
    // The flag limits it to one Probe; without it each frame would add another.
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            if (!done) node()->AddComponent<Probe>("s");
            done = true;
        }
    };
    Node::Create("n")->AddComponent<Spawner>();
    engine.Frame();
    // Awake and OnEnable come at once, but the new component gets no Start or Update in the frame
    // that created it.
    EXPECT_EQ(Take(), (Calls{"s.Awake", "s.OnEnable"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"s.Start", "s.Update", "s.LateUpdate"}));
}

TEST_F(EngineTest, DestroyingNeverStartedDisabledComponentKeepsOthersStarting) {
    Node* a = Node::Create("a");
    // Leaves a component that is awake but never started. Destroying it must not disturb the
    // pending Start of "b", which was added later.
    a->AddComponent<Probe>("a")->SetEnabled(false);
    engine.Frame();
    Node::Create("b")->AddComponent<Probe>("b");
    DestroyImmediate(a);
    Take();
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"b.Start", "b.Update", "b.LateUpdate"}));
}

TEST_F(EngineTest, TransformsComposeThroughParents) {
    Node* p = Node::Create("p");
    p->localPosition = {10, 0};
    p->localScale = {2, 2, 1};
    p->localRotation = 90;
    Node* c = Node::Create("c", p);
    c->localPosition = {1, 0};
    // Scale comes first, then rotation, then translation: (1,0) is doubled to (2,0), turned by 90
    // degrees to (0,2) and moved by (10,0) to (10,2).
    const Vec3 w = c->position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // SetPosition takes a world position, so the parent's transform has to be undone to find the
    // local one.
    c->SetPosition({0, 0});
    EXPECT_NEAR(c->position().x, 0, 1e-5);
    EXPECT_NEAR(c->position().y, 0, 1e-5);
    EXPECT_EQ(engine.root()->Find("p/c"), c);
}

TEST_F(EngineTest, FixedStepTimeAndTimeScale) {
    engine.RunFrames(60);
    EXPECT_NEAR(Time::time, 1.0f, 1e-4);
    EXPECT_EQ(Time::frameCount, 60);
    Time::timeScale = 0.5f;
    engine.Frame();
    // Half speed turns the 1/60 s step into 1/120 s, while the unscaled step stays as it was.
    EXPECT_NEAR(Time::deltaTime, 1.0f / 120, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime, 1.0f / 60, 1e-6);
    Time::timeScale = 0;
    engine.RunSeconds(1.0f);
    // Real time counts all 61 frames and the further second. Scaled time stands still at scale
    // zero, so it keeps 1 s plus the single half-speed step.
    EXPECT_NEAR(Time::realtimeSinceStartup, 61.0f / 60 + 1.0f, 1e-4);
    EXPECT_NEAR(Time::time, 1.0f + 1.0f / 120, 1e-4);
}

// ---- coroutines

namespace {
// The log pointer must be set before a coroutine starts, because Note writes through it unchecked.
struct Runner : Component {
    std::vector<std::string>* log = nullptr;
    // Adds the frame number, so "half@32" tells both what resumed and when.
    void Note(std::string s) { log->push_back(s + "@" + std::to_string(Time::frameCount)); }
    Task Waits() {
        Note("start");
        co_await NextFrame{};
        Note("next");
        co_await Seconds{0.5f};
        Note("half");
        co_await SecondsRealtime{0.25f};
        Note("real");
        co_await Inner();
        Note("after-inner");
    }
    Task Inner() {
        co_await Until{[] { return Time::frameCount >= 70; }};
        Note("until");
    }
};
}  // namespace

TEST_F(EngineTest, CoroutineWaitsInFramesAndTime) {
    auto* r = Node::Create("r")->AddComponent<Runner>();
    r->log = &calls;
    engine.Frame();  // frame 1
    // StartCoroutine runs the body at once up to its first co_await, so "start" appears without
    // another frame.
    r->StartCoroutine(r->Waits());
    EXPECT_EQ(Take(), Calls{"start@1"});
    engine.RunFrames(100);
    // The waits add up from frame 1: the next frame is 2, 0.5 s is 30 frames and gives 32, 0.25 s
    // is 15 and gives 47. Inner then waits for frame 70, and its caller goes on in that same
    // frame.
    EXPECT_EQ(Take(), (Calls{"next@2", "half@32", "real@47", "until@70", "after-inner@70"}));
}

TEST_F(EngineTest, ScaledWaitPausesWithTimeScaleRealtimeWaitDoesNot) {
    auto* r = Node::Create("r")->AddComponent<Runner>();
    r->log = &calls;
    Time::timeScale = 0;
    // The lambda captures nothing and takes the runner as a parameter. Parameters are copied into
    // the coroutine's own state, whereas captures would stay in the lambda object, which may be
    // gone when the coroutine resumes.
    auto scaled = [](Runner* self) -> Task {
        co_await Seconds{0.1f};
        self->Note("scaled");
    };
    auto real = [](Runner* self) -> Task {
        co_await SecondsRealtime{0.1f};
        self->Note("real");
    };
    r->StartCoroutine(scaled(r));
    r->StartCoroutine(real(r));
    engine.RunFrames(30);
    // 0.1 s is six frames of 1/60 s. The real-time wait ends at frame 6; the scaled one makes no
    // progress for 30 frames, then needs six at normal speed and ends at 36.
    EXPECT_EQ(Take(), Calls{"real@6"});
    Time::timeScale = 1;
    engine.RunFrames(6);
    EXPECT_EQ(Take(), Calls{"scaled@36"});
}

TEST_F(EngineTest, CoroutineStopsWithItsNodeAndOnStop) {
    auto* r = Node::Create("r")->AddComponent<Runner>();
    r->log = &calls;
    auto loop = [](Runner* self) -> Task {
        for (;;) {
            self->Note("tick");
            co_await NextFrame{};
        }
    };
    Coroutine c = r->StartCoroutine(loop(r));
    engine.RunFrames(2);
    // One tick comes from StartCoroutine itself and one from each of the two frames.
    EXPECT_EQ(Take().size(), 3u);
    r->StopCoroutine(c);
    engine.RunFrames(2);
    EXPECT_EQ(Take(), Calls{});

    r->StartCoroutine(loop(r));
    Take();
    // Switching the node off ends its coroutines for good. If the old loop came back with the
    // node, the last comparison would show additional ticks.
    r->node()->SetActive(false);
    engine.RunFrames(2);
    EXPECT_EQ(Take(), Calls{});
    r->node()->SetActive(true);
    r->StartCoroutine(loop(r));
    Destroy(r->node());
    engine.RunFrames(3);
    EXPECT_EQ(Take(), (Calls{"tick@6", "tick@7"}));  // frame 7 runs before the destroy lands
}

TEST_F(EngineTest, CoroutineThatThrowsIsLoggedAndEnds) {
    auto* r = Node::Create("r")->AddComponent<Runner>();
    LogCapture capture;
    // Throws only after a wait, so the exception arises while the engine resumes the coroutine and
    // not inside StartCoroutine.
    auto bad = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    r->StartCoroutine(bad());
    engine.RunFrames(3);
    EXPECT_TRUE(capture.Contains("Coroutine error: boom"));
}

TEST_F(EngineTest, EndOfFrameResumesAfterLateUpdate) {
    struct Late : Component {
        std::vector<std::string>* log;
        void LateUpdate() override { log->push_back("late"); }
    };
    auto* l = Node::Create("l")->AddComponent<Late>();
    l->log = &calls;
    auto eof = [](std::vector<std::string>* log) -> Task {
        co_await EndOfFrame{};
        log->push_back("eof");
        // A second wait within the same end-of-frame step must last until the next frame,
        // otherwise "eof2" would already appear in the first.
        co_await EndOfFrame{};
        log->push_back("eof2");
    };
    l->StartCoroutine(eof(&calls));
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"late", "eof"}));
    engine.Frame();
    EXPECT_EQ(Take(), (Calls{"late", "eof2"}));
}

// Closing the window (a quit inside a frame) or quitting from the host: either way the game hears
// it is going to the background, once, before the host's loop ends.
TEST_F(EngineTest, QuittingCountsAsGoingToTheBackgroundOnce) {
    // Records each pause notice and, when told to, quits from inside its own Update.
    struct P : Component {
        std::vector<bool> seen;
        bool quitInUpdate = false;
        void Update() override {
            if (quitInUpdate) Engine::Current()->Quit();
        }
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    auto* p = Node::Create("p")->AddComponent<P>();
    engine.Frame();
    p->quitInUpdate = true;
    engine.Frame();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(p->seen, std::vector<bool>{true});  // by the end of that frame
    // Neither another frame nor a second Quit may repeat the notice.
    engine.Frame();
    engine.Quit();
    EXPECT_EQ(p->seen, std::vector<bool>{true});

    // Node::Create now places nodes in the newest engine, which is why q hears other.Quit() and r
    // hears only the background engine.
    Engine other;
    auto* q = Node::Create("q")->AddComponent<P>();
    other.Quit();  // outside a frame: at once
    EXPECT_EQ(q->seen, std::vector<bool>{true});
    Engine background;
    auto* r = Node::Create("r")->AddComponent<P>();
    background.SetApplicationPaused(true);
    background.Quit();  // already in the background: nothing more to tell
    EXPECT_EQ(r->seen, std::vector<bool>{true});
}

TEST_F(EngineTest, ApplicationPauseReachesAwokenComponents) {
    struct P : Component {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    auto* p = Node::Create("p")->AddComponent<P>();
    // Both notices arrive during the calls themselves; no frame is run.
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(p->seen, (std::vector<bool>{true, false}));
}
