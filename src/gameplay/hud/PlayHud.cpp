/*
 * Builds the play screen's display in code: nodes, labels, pictures and state bindings are made by
 * small helpers, one builder per element, and PlayHud::Build joins them to the session, the
 * controller and the tile pool. The builders only create and link; the components they attach do
 * the work during the run. Links go both ways, since the bonus controller and the pool are handed
 * parts made here. A missing icon, session, controller or pool is tolerated, and the element
 * concerned falls back or is left out.
 */
#include "gameplay/hud/PlayHud.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/Localization.h"
#include "gameplay/hud/BonusController.h"
#include "gameplay/hud/GUIScore.h"
#include "gameplay/hud/GUISong.h"
#include "gameplay/hud/GUIStartInGame.h"
#include "gameplay/hud/PerfectGroup.h"
#include "gameplay/hud/StepBox.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/PlayScreen.h"
#include "gameplay/tiles/TileBonus.h"
#include "gameplay/tiles/TileLabel.h"
#include "gameplay/tiles/TilePool.h"
#include "platform/assets/Resources.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"
#include "session/PlaySession.h"
#include "ui/VisualState.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Image;
using platform::Node;
using platform::Vec2;

namespace {

constexpr Color kText = Color::FromRgba8(0xffffffff);
constexpr Color kTextDim = Color::FromRgba8(0xc9d1ffff);
constexpr Color kPerfect = Color::FromRgba8(0xffe27aff);
constexpr Color kGood = Color::FromRgba8(0x9fe8ffff);
constexpr Color kPanel = Color::FromRgba8(0x1b1f3bcc);
constexpr Color kAccent = Color::FromRgba8(0x7c5cffff);
constexpr Color kGold = Color::FromRgba8(0xffc940ff);
constexpr Color kDiamond = Color::FromRgba8(0x4fd1ffff);

// Lays the display over the play field: on a window wider than the field the whole reference area
// sits over it, centred; on a phone-shaped or taller one it spans the width.
class FieldCanvasFit : public platform::Component {
public:
    platform::Canvas* canvas = nullptr;
    // Checked again every frame, so a resized or rotated window gets the right mode without an
    // event.
    void Update() override { Fit(); }
    void Fit() {
        if (!canvas) return;
        // The floor of 1 keeps a window reported with zero height from dividing by zero.
        const float aspect = static_cast<float>(std::max(1, platform::Screen::width)) /
                             static_cast<float>(std::max(1, platform::Screen::height));
        const bool wide = aspect > AlignCamera::kMaxFieldAspect;
        canvas->scaleMode =
            wide ? platform::Canvas::ScaleMode::Letterbox : platform::Canvas::ScaleMode::MatchWidthOrHeight;
        canvas->matchWidthOrHeight = 0;
    }
};

// The result may be null when the art is absent; Picture and BuildBonusTile both test for that and
// draw a plain colour instead.
std::shared_ptr<platform::Sprite> Icon(std::string_view name) {
    return platform::Resources::LoadOptionalSprite("art/icons/" + std::string(name));
}

Node* Ui(Node* parent, std::string name, AnchorPreset preset, Vec2 pos, Vec2 size) {
    Node* n = Node::Create(std::move(name), parent);
    auto* rt = n->AddComponent<platform::RectTransform>();
    rt->SetAnchorPreset(preset);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return n;
}

platform::Text* Label(Node* n, float size, Color color, bool bold = true) {
    auto* t = n->AddComponent<platform::Text>();
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetFontStyle(bold ? 1 : 0);
    t->SetAlignment(platform::TextAnchor::MiddleCenter);
    // Long titles, long translations and big numbers shrink to stay inside their boxes.
    t->SetShrinkToFit(true);
    // The display lies over the play field, so neither labels nor pictures may catch the touches
    // meant for the tiles.
    t->raycastTarget = false;
    return t;
}

Image* Picture(Node* n, std::shared_ptr<platform::Sprite> sprite, Color plain) {
    auto* img = n->AddComponent<Image>();
    img->sprite = std::move(sprite);
    // The plain colour is a fallback only: a loaded sprite keeps its own colours untinted. Passing
    // no sprite on purpose gives a flat panel, as for the track and the title card.
    if (!img->sprite) img->SetColor(plain);
    img->raycastTarget = false;
    return img;
}

// Position in `values` is the state number, so the list has to follow the order of the element's
// stateNames.
VSValue Binding(std::string property, platform::PropertyTarget target, std::vector<std::string> values) {
    VSValue v;
    v.property = std::move(property);
    v.target = target;
    v.stateValues = std::move(values);
    return v;
}

VSValue SpriteBinding(platform::PropertyTarget target,
                      std::vector<std::shared_ptr<platform::Sprite>> sprites) {
    VSValue v;
    v.property = "sprite";
    v.target = target;
    // Sprites travel as object references in stateRefs, not as text in stateValues; the index is
    // again the state number.
    v.isReference = true;
    for (auto& s : sprites) v.stateRefs.emplace_back(platform::ObjectRef(s));
    return v;
}

// Colour bindings hold their values as text, the four channels separated by commas in the order r,
// g, b, a.
std::string Rgba(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// Score at the top with the star strip above it.
GUIScore* BuildScore(Node* canvas, PerfectGroup* perfect) {
    Node* n = Ui(canvas, "Score", AnchorPreset::TopCenter, {0, -150}, {560, 160});
    auto* score = n->AddComponent<GUIScore>();
    score->scoreTM = Label(n, 120, kText);
    // Stands until the score is first updated.
    score->scoreTM->SetText("0");
    score->perfectGroup = perfect;
    return score;
}

PerfectGroup* BuildJudgement(Node* canvas) {
    Node* n = Ui(canvas, "Perfect", AnchorPreset::Center, {0, 330}, {800, 220});
    auto* group = n->AddComponent<PerfectGroup>();

    Node* statusNode = Ui(n, "Status", AnchorPreset::Center, {0, 40}, {800, 120});
    // The group sits on the same node as the word, so PerfectGroup fades the group's alpha while
    // the colour binding below sets the word's own colour. The two do not overwrite each other.
    group->status = statusNode->AddComponent<platform::CanvasGroup>();
    platform::Text* word = Label(statusNode, 84, kGood);
    // Both words are looked up once, here, and stored in the binding; a language change during the
    // run would not reach them.
    const std::string good = Localization::Get("score.good", "GOOD");
    const std::string perfectWord = Localization::Get("score.perfect", "PERFECT");
    word->SetText(good);

    Node* comboNode = Ui(n, "Combo", AnchorPreset::Center, {0, -60}, {400, 90});
    group->combo = Label(comboNode, 64, kPerfect);

    auto* vs = n->AddComponent<VisualState>();
    // The order matters: PerfectGroup::UpdateStatus switches to 0 for an ordinary tap and to 1 for
    // a perfect one.
    vs->stateNames = {"Good", "Perfect"};
    vs->listValue.push_back(Binding("text", word, {good, perfectWord}));
    vs->listValue.push_back(Binding("color", word, {Rgba(kGood), Rgba(kPerfect)}));
    // The element believes it starts in state 0: make its bindings show it, or the first switch to
    // state 0 would change nothing.
    vs->SetStateWithoutTransition(0);
    group->visualState = vs;
    return group;
}

GUIStartInGame* BuildStars(Node* canvas) {
    constexpr float kBarWidth = 720, kBarHeight = 22;
    Node* strip = Ui(canvas, "Stars", AnchorPreset::TopCenter, {0, -48}, {kBarWidth, 80});
    auto* stars = strip->AddComponent<GUIStartInGame>();

    Node* track = Ui(strip, "Track", AnchorPreset::Center, {0, 0}, {kBarWidth, kBarHeight});
    // Half the height as corner radius gives the bar fully round ends; the fill uses the same
    // radius to match the track.
    Picture(track, nullptr, Color::FromRgba8(0x0b0e1ab0))->cornerRadius = kBarHeight / 2;
    Node* fillNode = Ui(strip, "Progress", AnchorPreset::Center, {0, 0}, {kBarWidth, kBarHeight});
    Image* fill = Picture(fillNode, nullptr, kAccent);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->cornerRadius = kBarHeight / 2;
    fill->SetFillAmount(0);
    stars->currentPercent = fill;

    auto star = Icon("star"), starEmpty = Icon("star_empty"), crown = Icon("crown"),
         crownEmpty = Icon("crown_empty");
    for (int i = 0; i < 6; ++i) {
        // x is where the bar's fill stands when step i + 1 is reached: -240 for the first step,
        // 360, the bar's right end, for the sixth. The box is shifted left by half its width of
        // 68, so its right edge meets that mark.
        const float x = kBarWidth * static_cast<float>(i + 1) / 6.0f - kBarWidth / 2;
        Node* boxNode =
            Ui(strip, "Step" + std::to_string(i + 1), AnchorPreset::Center, {x - 34, 0}, {68, 68});
        auto* box = boxNode->AddComponent<StepBox>();
        box->type = i < 3 ? StepBox::TYPE::STAR : StepBox::TYPE::CROWN;
        // Each box gets all four pictures, and its type decides which pair it shows.
        box->starActive = star;
        box->starDeactive = starEmpty;
        box->crownActive = crown;
        box->crownDeactive = crownEmpty;
        box->icon = Picture(boxNode, i < 3 ? starEmpty : crownEmpty, i < 3 ? kGold : kDiamond);
        // The order of insertion is the order of steps: GUIStartInGame lights entry currentStar -
        // 1.
        stars->listStepBox.push_back(box);
    }

    // The reached step, large in the middle of the screen for a moment: three stars, then crowns.
    Node* pop = Ui(canvas, "StarReached", AnchorPreset::Center, {0, 80}, {600, 200});
    // GUIStartInGame::UpdateStar switches this node on with state step - 1, and off again for step
    // 0.
    auto* vs = pop->AddComponent<VisualState>();
    vs->stateNames = {"Star1", "Star2", "Star3", "Crown1", "Crown2", "Crown3"};
    for (int k = 0; k < 3; ++k) {
        // The three icons stand at x = -190, 0 and 190; each is 170 wide, which leaves 20 between
        // neighbours.
        Node* iconNode =
            Ui(pop, "Icon" + std::to_string(k), AnchorPreset::Center, {(k - 1) * 190.0f, 0}, {170, 170});
        Image* img = Picture(iconNode, star, kGold);
        std::vector<std::shared_ptr<platform::Sprite>> looks;
        for (int state = 0; state < 6; ++state) {
            const bool crowns = state >= 3;
            // Crowns start counting afresh: state 1 lights two stars, and state 4 lights two
            // crowns, leaving the third icon as an empty crown.
            const int lit = crowns ? state - 2 : state + 1;
            looks.push_back(k < lit ? (crowns ? crown : star) : (crowns ? crownEmpty : starEmpty));
        }
        vs->listValue.push_back(SpriteBinding(img, looks));
        // The same images serve stars and crowns. Their order here is the order in which they pop,
        // from left to right.
        stars->start_crowns.push_back(img);
    }
    // The pictures were made lit; show state 0 (one star) so that the first star's switch to state 0
    // is already right.
    vs->SetStateWithoutTransition(0);
    stars->starVS = vs;
    return stars;
}

void BuildDiamondCounter(Node* canvas, BonusController* bonus) {
    Node* group = Ui(canvas, "Diamonds", AnchorPreset::TopRight, {-40, -150}, {220, 80});
    Node* iconNode = Ui(group, "Icon", AnchorPreset::MiddleLeft, {0, 0}, {72, 72});
    Picture(iconNode, Icon("diamond"), kDiamond);
    Node* textNode = Ui(group, "Count", AnchorPreset::MiddleRight, {0, 0}, {140, 80});
    platform::Text* count = Label(textNode, 60, kText);
    // Replaces the centring set by Label, so the number keeps its distance from the icon as digits
    // are added.
    count->SetAlignment(platform::TextAnchor::MiddleLeft);
    // The counter has no component of its own; the bonus controller receives the group and the
    // label to work with.
    bonus->collectDiamondGroup = group;
    bonus->collectDiamondText = count;
}

GUISong* BuildTitleCard(Node* canvas) {
    Node* card = Ui(canvas, "SongTitle", AnchorPreset::Center, {0, 140}, {920, 280});
    auto* title = card->AddComponent<GUISong>();
    Node* bg = Ui(card, "Bg", AnchorPreset::StretchAll, {0, 0}, {0, 0});
    Picture(bg, nullptr, kPanel)->cornerRadius = 36;
    title->bg = bg;
    // Boxes 840 wide leave 40 on each side of the 920 card. The name spans y from 0 to 100 and the
    // best score from -95 to -15, so the two lines cannot overlap.
    title->songNameUI = Label(Ui(card, "Name", AnchorPreset::Center, {0, 50}, {840, 100}), 64, kText);
    title->highScoreUI =
        Label(Ui(card, "Best", AnchorPreset::Center, {0, -55}, {840, 80}), 46, kTextDim, false);
    return title;
}

// The single diamond tile: a sprite in the world, sized like a short tile.
TileBonus* BuildBonusTile(Node* parent) {
    Node* n = Node::Create("TileBonus", parent);
    auto* body = n->AddComponent<platform::SpriteRenderer>();
    // The pivot is the middle of the bottom edge, so the node's position marks where the tile
    // begins and the body rises 2.4 above it.
    body->pivot = {0.5f, 0.0f};
    body->size = {2.4f, 2.4f};
    body->sortingOrder = 12;
    body->sprite = Icon("diamond");
    // Without the icon the tile is drawn as a rounded square in the diamond colour, so it can
    // still be seen and tapped.
    if (!body->sprite) {
        body->shape = platform::SpriteRenderer::Shape::RoundedRectangle;
        body->cornerRadius = 0.5f;
        body->SetColor(kDiamond);
    }
    auto* tile = n->AddComponent<TileBonus>();
    tile->sprite = body;
    // Taken from the body so that the tile's logic and its picture agree on the size.
    tile->tileSize = body->size;
    Node* text = Node::Create("Collect", n);
    // 0.2 above the top of the 2.4 high body.
    text->localPosition = {0, 2.6f, 0};
    auto* label = text->AddComponent<TileLabel>();
    label->height = 1.1f;
    label->color = kDiamond;
    label->SetText("+1");
    tile->collectText = text;
    // The tile starts out of play; there is just this one, handed to the pool by Build.
    n->SetActive(false);
    return tile;
}

}  // namespace

// These give 0 when the element or session they read from does not exist, so an empty PlayHud can
// be asked as well.
int PlayHud::Score() const { return score ? score->CurrentScore() : 0; }
int PlayHud::BestPerfectStreak() const { return score ? score->bestPerfectStreak : 0; }
int PlayHud::Star() const { return stars ? stars->currentStar : 0; }
int PlayHud::DiamondCollected() const { return session ? session->Record().diamondCollected : 0; }

PlayHud PlayHud::Build(PlayScreen& screen) {
    PlayHud hud;
    hud.session = screen.session;
    BonusController* bonus = screen.ctrl ? screen.ctrl->bonusController : nullptr;
    hud.bonus = bonus;
    // The callback fills `hud` by reference while the canvas is being made, and `hud` is returned
    // by value afterwards; the nodes belong to the tree under screen.root, and the struct merely
    // points at them.
    Node* root = platform::Templates::Instantiate(
        [&](Node* p) {
            Node* canvasNode = Node::Create("HUD", p);
            hud.canvas = canvasNode->AddComponent<platform::Canvas>();
            auto* fit = canvasNode->AddComponent<FieldCanvasFit>();
            fit->canvas = hud.canvas;
            // Fitted once right away, so the first layout does not have to wait for an Update.
            fit->Fit();
            hud.title = BuildTitleCard(canvasNode);
            hud.title->session = screen.session;
            // The judgement comes before the score because the score keeps a pointer to it.
            hud.perfect = BuildJudgement(canvasNode);
            hud.score = BuildScore(canvasNode, hud.perfect);
            hud.score->session = screen.session;
            hud.stars = BuildStars(canvasNode);
            hud.stars->session = screen.session;
            if (bonus) BuildDiamondCounter(canvasNode, bonus);
            return canvasNode;
        },
        screen.root);
    (void)root;
    // The bonus tile needs both a pool to hold it and a controller to place it. Its parent is the
    // node of active tiles, or the screen's root if there is none.
    if (screen.pool && screen.ctrl) {
        hud.bonusTile = BuildBonusTile(screen.ctrl->tileActiveTf ? screen.ctrl->tileActiveTf : screen.root);
        hud.bonusTile->session = screen.session;
        screen.pool->_tileBonus = hud.bonusTile;
        // The controller came with the screen and knows none of these; they are filled in here,
        // along with the counter set in BuildDiamondCounter.
        if (bonus) {
            bonus->tilePool = screen.pool;
            bonus->gamePlayCtrl = screen.ctrl;
            bonus->tilePoolParent = screen.ctrl->tileActiveTf;
            bonus->camParent = screen.camera ? screen.camera->node() : nullptr;
        }
    }
    // Kept outside the block above, since the score needs the controller even on a screen without
    // a pool.
    if (hud.score) hud.score->gamePlayCtrl = screen.ctrl;
    return hud;
}
