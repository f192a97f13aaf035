#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/BackgroundCatcher.h"
#include "platform/input/InputSystem.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteRenderer.h"
#include "support/RenderHarness.h"

using namespace platform;

namespace {

// Records every pointer event it gets as "name:event".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerExitHandler,
                 public IPointerClickHandler {
public:
    Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnPointerDown(PointerEventData& e) override {
        log_->push_back(name_ + ":down");
        lastWorld = e.worldPosition;
    }
    void OnPointerUp(PointerEventData&) override { log_->push_back(name_ + ":up"); }
    void OnPointerExit(PointerEventData&) override { log_->push_back(name_ + ":exit"); }
    void OnPointerClick(PointerEventData&) override { log_->push_back(name_ + ":click"); }
    Vec3 lastWorld;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Destroys a node at once when pressed: its own, or the one given.
class Destroyer : public Component, public IPointerDownHandler {
public:
    explicit Destroyer(Node* target = nullptr) : target_(target) {}
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(target_ ? target_ : node()); }

private:
    Node* target_;
};

class PauseListener : public Component {
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

// A camera of half height 5 (96 px per unit, origin at 270,480), a background catcher, a tile sprite
// at the centre, and a UI panel over the top quarter of the window.
struct PointerFixture : testing::Test {
    RenderHarness h;
    std::vector<std::string> log;
    SpriteRenderer* tile = nullptr;
    Node* panel = nullptr;

    void SetUp() override {
        h.AddCamera();
        Node* bg = Node::Create("background");
        bg->AddComponent<BackgroundCatcher>();
        bg->AddComponent<Recorder>(&log, "bg");
        tile = AddTile("tile", {0, 0, 0}, 0);
        Canvas* canvas = h.AddCanvas();
        panel = RenderHarness::AddUi(canvas->node(), {0, 0}, {0, 480}, AnchorPreset::TopStretch);
        panel->AddComponent<Image>();
        panel->AddComponent<Recorder>(&log, "panel");
        h.Frame();
    }

    SpriteRenderer* AddTile(const char* name, Vec3 pos, int order) {
        Node* n = Node::Create(name);
        n->localPosition = pos;
        auto* r = n->AddComponent<SpriteRenderer>();
        r->size = {1, 2};
        r->sortingOrder = order;
        n->AddComponent<Recorder>(&log, name);
        return r;
    }

    std::vector<std::string> Take() {
        h.Frame();
        return std::exchange(log, {});
    }
};

using Log = std::vector<std::string>;

TEST_F(PointerFixture, HitsUiOverSpritesOverBackground) {
    h.window.Tap(270, 60);  // panel over the top quarter
    EXPECT_EQ(Take(), (Log{"panel:down", "panel:up", "panel:click", "panel:exit"}));
    h.window.Tap(270, 480);  // the tile
    EXPECT_EQ(Take(), (Log{"tile:down", "tile:up", "tile:click", "tile:exit"}));
    h.window.Tap(40, 700);  // nothing there
    EXPECT_EQ(Take(), (Log{"bg:down", "bg:up", "bg:click", "bg:exit"}));

    // A tile that reaches under the panel is still hidden by it.
    tile->node()->localPosition = {0, 4, 0};
    h.window.Tap(270, 60);
    EXPECT_EQ(Take().front(), "panel:down");
}

TEST_F(PointerFixture, TopmostSpriteBySortingOrderTakesThePointer) {
    AddTile("low", {0, 0, 0}, -3);
    AddTile("high", {0.4f, 0, 0}, 7);
    h.window.Press(270, 480);
    EXPECT_EQ(Take(), Log{"high:down"});
    h.window.Release();
    Take();
    h.window.Press(270 - 29, 480);  // only the tile and `low` are here: the tile is above it
    EXPECT_EQ(Take(), Log{"tile:down"});
}

TEST_F(PointerFixture, SpritesWithoutHandlersDoNotSwallowTaps) {
    Node* deco = Node::Create("decoration");
    deco->AddComponent<SpriteRenderer>()->size = {10, 10};
    deco->GetComponent<SpriteRenderer>()->sortingOrder = 100;
    h.window.Press(270, 480);
    EXPECT_EQ(Take(), Log{"tile:down"});
}

TEST_F(PointerFixture, ExitWhenThePointerLeavesOrTheTileMovesAwayOrTheFingerLifts) {
    h.window.Press(270, 480);
    EXPECT_EQ(Take(), Log{"tile:down"});
    h.window.Move(270, 700);  // slid off onto the background
    EXPECT_EQ(Take(), Log{"tile:exit"});
    h.window.Release();
    EXPECT_EQ(Take(), (Log{"tile:up", "bg:exit"}));  // the press's node hears the release

    h.window.Press(270, 480);
    Take();
    tile->node()->localPosition = {0, -3, 0};  // scrolls away under a still finger
    EXPECT_EQ(Take(), Log{"tile:exit"});
    h.window.Release();
    EXPECT_EQ(Take(), (Log{"tile:up", "bg:exit"}));
}

TEST_F(PointerFixture, FingersAreTrackedSeparately) {
    AddTile("left", {-2, 0, 0}, 0);
    h.window.Press(270, 480, 0);
    h.window.Press(270 - 192, 480, 1);
    EXPECT_EQ(Take(), (Log{"tile:down", "left:down"}));
    EXPECT_EQ(InputSystem::Get().pointersDown(), 2u);
    h.window.Release(1);
    EXPECT_EQ(Take(), (Log{"left:up", "left:click", "left:exit"}));
    EXPECT_TRUE(InputSystem::Get().IsPointerDown(0));
}

TEST_F(PointerFixture, DownCarriesTheWorldPosition) {
    h.window.Press(270 + 48, 480 - 96);
    Take();
    const Vec3 w = tile->node()->GetComponent<Recorder>()->lastWorld;
    EXPECT_NEAR(w.x, 0.5f, 1e-4f);
    EXPECT_NEAR(w.y, 1.0f, 1e-4f);
}

TEST_F(PointerFixture, CanvasGroupThatDoesNotBlockLetsPointersThrough) {
    panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    h.window.Press(40, 60);
    EXPECT_EQ(Take(), Log{"bg:down"});
}

TEST_F(PointerFixture, InactiveOrDestroyedTargetsAreSkippedSafely) {
    h.window.Press(270, 480);
    Take();
    Destroy(tile->node());  // gone while pressed
    h.Frame();
    h.window.Release();
    EXPECT_EQ(Take(), Log{});
    panel->SetActive(false);
    h.window.Tap(40, 60);
    EXPECT_EQ(Take().front(), "bg:down");
}

// The freed node was the pointer's hit, press and hover target; the finger then slides onto the
// tile in the same batch of events and lifts a frame later.
TEST_F(PointerFixture, HandlerThatDestroysNodesAtOnceDuringAPressIsSafe) {
    struct Case {
        const char* name;
        bool handlerOnParent;  // else the pressed node destroys itself
        Log expected;
    };
    const Case cases[] = {
        {"own node", false, {"tile:exit"}},
        {"hit child", true, {"holder:down", "holder:exit", "tile:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* bomb = Node::Create("bomb");
        auto* r = bomb->AddComponent<SpriteRenderer>();
        r->size = {1, 2};
        r->sortingOrder = 10;  // over the tile
        if (c.handlerOnParent) {
            Node* holder = Node::Create("holder");
            bomb->SetParent(holder);
            holder->AddComponent<Destroyer>(bomb);
            holder->AddComponent<Recorder>(&log, "holder");
        } else {
            bomb->AddComponent<Destroyer>();
            bomb->AddComponent<Recorder>(&log, "bomb");
        }
        h.Frame();
        h.window.Press(270, 480);
        h.window.Move(270, 490);
        h.Frame();
        h.window.Release();
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(InputSystem::Get().pointersDown(), 0u);
    }
}

TEST_F(PointerFixture, FocusAndMinimiseReachOnApplicationPause) {
    auto* l = Node::Create("l")->AddComponent<PauseListener>();
    h.Frame();
    h.window.SetFocus(false);
    h.window.SetMinimized(true);  // already paused: told once
    h.Frame();
    h.window.SetMinimized(false);
    h.Frame();
    EXPECT_EQ(l->calls, (std::vector<bool>{true, false}));
    h.window.RequestQuit();
    h.Frame();
    EXPECT_TRUE(h.engine.quitRequested());
}

}  // namespace
