/*
 * Builds the default tiles as node trees in code and registers a theme made of them. Register only
 * stores a recipe; the tiles are built when the template is instantiated, each under its own
 * inactive holder, and then listed in the theme's tileDatas. Each builder makes a body renderer
 * first and passes it, with the builder's own address, to TileParts::MakeTile, which attaches the
 * tile component. Extra parts such as the tail, fill and labels are added afterwards.
 */
#include "gameplay/themes/DefaultTheme.h"

#include <memory>
#include <string>

#include "content/Localization.h"
#include "gameplay/themes/GamePlayThemes.h"
#include "gameplay/themes/TileParts.h"
#include "gameplay/tiles/TileLabel.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TileShort.h"
#include "gameplay/tiles/TileStart.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/assets/Resources.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

using platform::Color;
using platform::Node;
using platform::SpriteRenderer;

namespace DefaultTheme {
namespace {

constexpr Color kInk = Color::FromRgba8(0x151929ff);
constexpr Color kLongFill = Color::FromRgba8(0x5a4fa8ff);
constexpr Color kTail = Color::FromRgba8(0x9fe8ffff);
constexpr Color kWrong = Color::FromRgba8(0xff3b5cff);
constexpr Color kStart = Color::FromRgba8(0x6a4cf0ff);
// The base of the drawing order: wrong tiles lie at 9, bodies at 10, the long tile's tail at 11
// and its fill at 12, so the fill covers the tail where they overlap.
constexpr int kTileOrder = 10;

// The shipped art when the build installed it; quietly none otherwise.
std::shared_ptr<platform::Sprite> Art(std::string_view path) {
    return platform::Resources::LoadOptionalSprite(path);
}

SpriteRenderer* Body(Node* n, std::string_view art, Color plain, int order) {
    return TileParts::Body(n, Art(art), plain, order);
}

}  // namespace

Node* BuildShortTile(Node* parent) {
    Node* n = Node::Create("TileShort", parent);
    TileParts::MakeTile<TileShort>(n, Body(n, "art/tile_short", kInk, kTileOrder), &BuildShortTile);
    return n;
}

Node* BuildLongTile(Node* parent) {
    Node* n = Node::Create("TileLong", parent);
    // Plain shape: the long art is a nine-slice image that a stretched sprite would distort.
    SpriteRenderer* body = Body(n, "", kInk, kTileOrder);
    auto* tile = TileParts::MakeTile<TileLong>(n, body, &BuildLongTile);

    Node* tailNode = Node::Create("Tail", n);
    // The tail starts touchVision above the tile's origin, so MakeTile has to come first to supply
    // the component this is read from.
    tailNode->localPosition = {0, tile->touchVision, 0};
    tile->tail = tailNode->AddComponent<SpriteRenderer>();
    tile->tail->shape = SpriteRenderer::Shape::RoundedRectangle;
    tile->tail->cornerRadius = 0.2f;
    // The pivot is at the bottom centre, so a change of height extends the tail upwards and leaves
    // its lower edge in place. The fill uses the same pivot.
    tile->tail->pivot = {0.5f, 0.0f};
    tile->tail->SetColor(kTail.WithAlpha(0.6f));
    tile->tail->sortingOrder = kTileOrder + 1;
    // Tail and fill are drawn above the body, so they are kept out of touch tests and leave the
    // body as the part that is hit.
    tile->tail->raycastTarget = false;

    Node* fillNode = Node::Create("Fill", n);
    tile->fill = fillNode->AddComponent<SpriteRenderer>();
    tile->fill->shape = SpriteRenderer::Shape::RoundedRectangle;
    tile->fill->cornerRadius = 0.25f;
    tile->fill->pivot = {0.5f, 0.0f};
    tile->fill->SetColor(kLongFill);
    tile->fill->sortingOrder = kTileOrder + 2;
    tile->fill->raycastTarget = false;

    tile->scoreTM = TileParts::Label(n, "Score", 1.2f);
    return n;
}

Node* BuildStartTile(Node* parent) {
    Node* n = Node::Create("TileStart", parent);
    TileParts::MakeTile<TileStart>(n, Body(n, "art/tile_start", kStart, kTileOrder), &BuildStartTile);
    TileLabel* mark = TileParts::Label(n, "Mark", 0.9f);
    mark->node()->localPosition = {0, 0.9f, 0};
    mark->SetText(Localization::Get("start.tile", "START"));
    // Relies on MakeTile having added the TileStart component above; the lookup would have nothing
    // to return before that.
    n->GetComponent<TileStart>()->mark = mark;
    return n;
}

Node* BuildWrongTile(Node* parent) {
    Node* n = Node::Create("TileWrong", parent);
    SpriteRenderer* body = Body(n, "art/tile_wrong", kWrong, kTileOrder - 1);
    // A mark, not a target: a touch on it must not count as a tap on the row it was charged to.
    body->raycastTarget = false;
    TileParts::MakeTile<TileWrong>(n, body, &BuildWrongTile);
    return n;
}

// The holder is switched off before the builder runs, so the tile's parts are created under an
// inactive parent from the start. The returned pointer belongs to a node in that tree and lives
// only as long as it does.
TileData* MakeTemplate(Node* parent, Node* (*build)(Node*)) {
    Node* holder = Node::Create("Template", parent);
    holder->SetActive(false);  // templates are never drawn, touched or woken
    Node* n = build(holder);
    return n->GetComponent<TileData>();
}

void Register() {
    const std::string name = "Themes/" + std::string(kName);
    // Makes a repeated call harmless and lets a template registered earlier under this name stand.
    if (platform::Templates::Has(name)) return;
    platform::Templates::Register(name, [](Node* parent) {
        Node* root = Node::Create("Theme", parent);
        auto* theme = root->AddComponent<GamePlayThemes>();
        // GetTileData returns the first entry that matches the requested type, so the order
        // decides wherever one tile type derives from another.
        theme->tileDatas = {MakeTemplate(root, &BuildShortTile), MakeTemplate(root, &BuildLongTile),
                            MakeTemplate(root, &BuildStartTile), MakeTemplate(root, &BuildWrongTile)};
        return root;
    });
}

}  // namespace DefaultTheme
