/*
 * Builds a scene of six tiles falling through four lanes under a UI bar, and defines the
 * components that animate it. The lanes span x from -2 to 2, centred on 0. Tiles move in Update
 * and the camera is refitted to the window in LateUpdate. A tile that leaves the bottom of the
 * view is moved back above it, so the scene runs on without creating or destroying nodes.
 */
#include "app/TestScene.h"

#include <cstdio>
#include <string>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/input/BackgroundCatcher.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"

using namespace platform;

namespace {
constexpr float kLaneWidth = 1.0f;
constexpr float kTileLength = 1.6f;
constexpr float kSpeed = 2.5f;  // world units per second

// Keeps four lanes exactly across the window whatever its shape.
class LaneCamera : public Component {
public:
    void LateUpdate() override {
        // The orthographic size is half the visible height, so the visible width is 2 * size *
        // aspect, which this makes 4 lanes. At 540 x 960 the aspect is 0.5625 and the size about
        // 3.56. Setting it each frame follows a resized window.
        if (auto* cam = GetComponent<Camera>()) cam->orthographicSize = 2 * kLaneWidth / cam->aspect();
    }
};

class FallingTile : public Component, public IPointerDownHandler {
public:
    // The height a tile returns to, give or take its overshoot; BuildTestScene replaces this
    // default.
    float top = 5;
    void Update() override {
        Vec3 p = node()->localPosition;
        p.y -= kSpeed * Time::deltaTime;
        auto* cam = Camera::main();
        const float bottom = cam ? cam->ViewRect().y : -5;
        // The pivot is at the bottom edge, so p.y + kTileLength is the tile's top: the tile has
        // left the view completely.
        if (p.y + kTileLength < bottom) {
            // Shifts by a fixed distance instead of assigning top, which keeps the overshoot. With
            // bottom -3.6 and top 8 the shift is 13.2, so a tile at -5.3, 0.1 past the limit,
            // lands at 7.9.
            p.y += top - bottom + kTileLength;
            if (auto* r = GetComponent<SpriteRenderer>()) r->SetColor(Color::black());
        }
        node()->localPosition = p;
    }
    // The colour is the only trace of a tap; the tile keeps falling and turns black again when it
    // is recycled.
    void OnPointerDown(PointerEventData&) override {
        if (auto* r = GetComponent<SpriteRenderer>()) r->SetColor({0.55f, 0.55f, 0.6f, 1});
    }
};

// Shows the average rate over at least half a second of unscaled time: 30 frames in 0.5 s read as
// 60. The empty text makes the first Update write a label at once.
class FpsLabel : public Component {
public:
    void Update() override {
        frames_++;
        elapsed_ += Time::unscaledDeltaTime;
        if (elapsed_ >= 0.5f || text_.empty()) {
            // The very first frame may have no elapsed time, so the division is guarded.
            const float fps = elapsed_ > 0 ? frames_ / elapsed_ : 0;
            char buf[64];
            std::snprintf(buf, sizeof buf, "<b>%.0f</b> fps", fps);
            text_ = buf;
            if (auto* t = GetComponent<Text>()) t->SetText(text_);
            frames_ = 0;
            elapsed_ = 0;
        }
    }

private:
    int frames_ = 0;
    float elapsed_ = 0;
    std::string text_;
};

Node* MakeUi(const char* name, Node* parent, AnchorPreset preset, Vec2 pos, Vec2 size) {
    Node* n = Node::Create(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchorPreset(preset);
    rt->anchoredPosition = pos;
    // A zero size keeps the RectTransform's own default. One non-zero side sets both: the top
    // bar's {0, 150} adds no width to its stretched anchors.
    if (size.x != 0 || size.y != 0) rt->sizeDelta = size;
    return n;
}
}  // namespace

Node* BuildTestScene() {
    Node* scene = Node::Create("TestScene");

    Node* camNode = Node::Create("Main Camera", scene);
    camNode->localPosition = {0, 0, -10};
    auto* cam = camNode->AddComponent<Camera>();
    cam->backgroundColor = {0.96f, 0.96f, 0.94f, 1};
    camNode->AddComponent<LaneCamera>();
    // LaneCamera does the same in LateUpdate, but the tiles' first Update reads the view before
    // that.
    cam->orthographicSize = 2 * kLaneWidth / cam->aspect();

    Node* background = Node::Create("Background", scene);
    background->AddComponent<BackgroundCatcher>();

    // Lane dividers and the hit line.
    for (int i = 1; i < 4; ++i) {
        Node* line = Node::Create("Divider", scene);
        // Gives x = -1, 0 and 1, the inner borders of the four lanes.
        line->localPosition = {-2 * kLaneWidth + i * kLaneWidth, 0, 0};
        auto* r = line->AddComponent<SpriteRenderer>();
        r->size = {0.02f, 40};
        r->SetColor({0.75f, 0.75f, 0.78f, 1});
        r->sortingOrder = -1;
    }
    Node* hitLine = Node::Create("HitLine", scene);
    hitLine->localPosition = {0, -3, 0};
    auto* hr = hitLine->AddComponent<SpriteRenderer>();
    hr->size = {4 * kLaneWidth, 0.05f};
    hr->SetColor({0.9f, 0.2f, 0.25f, 0.8f});
    hr->sortingOrder = 5;

    // A few tiles, one per row, staggered across the lanes.
    const int lanes[] = {0, 2, 1, 3, 2, 0};
    for (int i = 0; i < 6; ++i) {
        Node* tile = Node::Create("Tile", scene);
        // Lane 0 is centred on x = -1.5 and lane 3 on 1.5. Rows are 1.6 * 1.25 = 2 units apart,
        // leaving gaps of 0.4, and run from y = -4 to 6.
        tile->localPosition = {-1.5f * kLaneWidth + lanes[i] * kLaneWidth, -4.0f + i * kTileLength * 1.25f,
                               0};
        auto* r = tile->AddComponent<SpriteRenderer>();
        r->shape = SpriteRenderer::Shape::RoundedRectangle;
        r->cornerRadius = 0.06f;
        r->size = {kLaneWidth * 0.96f, kTileLength};
        r->pivot = {0.5f, 0};
        r->SetColor(Color::black());
        auto* f = tile->AddComponent<FallingTile>();
        // One row above the highest starting tile: -4 + 6 * 2 = 8.
        f->top = -4.0f + 6 * kTileLength * 1.25f;
    }

    // UI: frame rate in the top-left corner, a greeting across the top.
    Node* canvasNode = Node::Create("Canvas", scene);
    canvasNode->AddComponent<Canvas>();
    Node* bar = MakeUi("TopBar", canvasNode, AnchorPreset::TopStretch, {0, 0}, {0, 150});
    bar->AddComponent<Image>()->SetColor({0.12f, 0.12f, 0.16f, 0.85f});
    bar->GetComponent<Image>()->raycastTarget = false;
    Node* fps = MakeUi("Fps", bar, AnchorPreset::MiddleLeft, {40, 0}, {300, 80});
    auto* ft = fps->AddComponent<Text>();
    ft->SetFontSize(54);
    ft->SetAlignment(TextAnchor::MiddleLeft);
    ft->SetColor({0.4f, 1, 0.6f, 1});
    fps->AddComponent<FpsLabel>();
    Node* hello = MakeUi("Hello", bar, AnchorPreset::MiddleRight, {-40, 0}, {700, 80});
    auto* ht = hello->AddComponent<Text>();
    ht->SetFontSize(48);
    ht->SetAlignment(TextAnchor::MiddleRight);
    ht->SetText("Xin chào thế giới · 你好");
    return scene;
}
