#include "ui/menu/MenuScene.h"

#include <string>

#include "content/Localization.h"
#include "platform/core/Node.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "ui/MenuScreen.h"
#include "ui/VisualState.h"
#include "ui/menu/MenuBottom.h"
#include "ui/menu/TopBarElement.h"
#include "ui/menu/TopBarGUI.h"
#include "ui/menu/TopBarLevel.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using platform::Vec2;
using namespace uikit;

namespace {

// Above the screens' own canvases, below the popups.
constexpr int kMenuSortingOrder = 20;
constexpr Color kBar{0.12f, 0.13f, 0.18f, 0.96f};
constexpr Color kChip{1, 1, 1, 0.1f};

std::string ColorText(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// A two-state switcher for a tab: its highlight is clear in state 0 and lit in state 1.
VisualState* Highlight(Node* tab) {
    Node* bar = Rect(tab, "Highlight", {0, -6}, {220, 12}, AnchorPreset::TopCenter);
    platform::Image* img = Panel(bar, {0, 0, 0, 0}, 6);
    img->raycastTarget = false;
    auto* vs = tab->AddComponent<VisualState>();
    vs->stateNames = {"Off", "On"};
    VSValue v;
    v.property = "color";
    v.target = platform::PropertyTarget(img);
    v.stateValues = {ColorText({0, 0, 0, 0}), ColorText(kAccent)};
    v.defaultValue = v.stateValues[0];
    vs->listValue.push_back(std::move(v));
    vs->SetStateWithoutTransition(0);
    return vs;
}

platform::Button* Tab(Node* bar, int index, const std::string& text) {
    Node* tab = Rect(bar, "Tab", {index * 360.0f, 0}, {360, kBottomBarHeight}, AnchorPreset::BottomLeft);
    Panel(tab, {0, 0, 0, 0});
    auto* button = tab->AddComponent<platform::Button>();
    platform::Text* label = Label(tab, text, {0, -6}, 44, Color::white(), AnchorPreset::Center, 340);
    label->SetShrinkToFit(true);
    label->raycastTarget = false;
    return button;
}

// A chip of the top bar: an icon and its value.
TopBarElement* Chip(Node* bar, const char* name, float x, TopBarElement::ElementType type) {
    Node* chip = Rect(bar, name, {x, -25}, {180, 100}, AnchorPreset::TopLeft);
    Panel(chip, kChip, 50);
    auto* element = chip->AddComponent<TopBarElement>();
    element->eType = type;
    element->typeValueText = Label(chip, "", {30, 0}, 44, Color::white(), AnchorPreset::Center, 110);
    element->typeValueText->SetShrinkToFit(true);
    return element;
}

Node* Icon(TopBarElement* chip, platform::Vec2 size, Color color, float radius) {
    Node* mark = Rect(chip->node(), "Icon", {-48, 0}, size);
    Panel(mark, color, radius)->raycastTarget = false;
    return mark;
}

// Three bars: the settings button needs no words.
void SettingsIcon(Node* button) {
    for (int i = -1; i <= 1; ++i)
        Panel(Rect(button, "Bar", {0, i * 18.0f}, {52, 8}), Color::white(), 4)->raycastTarget = false;
}

}  // namespace

Node* BuildMenuScene(Node* parent) {
    Node* root = Node::Create("Menu", parent);
    root->AddComponent<platform::Canvas>()->sortingOrder = kMenuSortingOrder;
    auto* screen = root->AddComponent<MenuScreen>();

    // The top bar.
    Node* top = Rect(root, "TopBar", {0, 0}, {0, kTopBarHeight}, AnchorPreset::TopStretch);
    Panel(top, kBar);
    top->AddComponent<TopBarGUI>();
    Node* levelChip = Rect(top, "Level", {24, -25}, {300, 100}, AnchorPreset::TopLeft);
    Panel(levelChip, kChip, 50);
    auto* level = levelChip->AddComponent<TopBarLevel>();
    level->typeValueText = Label(levelChip, "", {0, 16}, 42, Color::white(), AnchorPreset::Center, 260);
    Node* track = Rect(levelChip, "Track", {0, -28}, {240, 16});
    Panel(track, {1, 1, 1, 0.2f}, 8)->raycastTarget = false;
    level->fillImg = Panel(Rect(track, "Fill", {0, 0}, {0, 0}, AnchorPreset::StretchAll), kAccent, 8);
    level->fillImg->type = platform::Image::Type::Filled;
    level->fillImg->raycastTarget = false;
    levelChip->AddComponent<platform::Button>()->onClick.Add(level, [level] { level->OnElementClicked(); });
    Icon(Chip(top, "Diamond", 344, TopBarElement::ElementType::Diamond), {36, 36}, {0.35f, 0.85f, 1.0f, 1}, 4)
        ->localRotation = 45;
    Node* tile = Icon(Chip(top, "Tile", 540, TopBarElement::ElementType::Tile), {34, 46}, Color::white(), 4);
    Panel(Rect(tile, "Face", {0, 0}, {26, 38}), {0.05f, 0.05f, 0.07f, 1}, 3)->raycastTarget = false;
    Node* revive = Icon(Chip(top, "FreeRevive", 736, TopBarElement::ElementType::FreeRevive), {46, 46},
                        {0.3f, 0.8f, 0.45f, 1}, 23);
    Label(revive, "<b>+</b>", {0, 2}, 40, Color::white(), AnchorPreset::Center, 46)->raycastTarget = false;
    Node* settings = Rect(top, "Setting", {-24, -25}, {120, 100}, AnchorPreset::TopRight);
    Panel(settings, kAccent, 36);
    settings->AddComponent<platform::Button>()->onClick.Add(screen, [screen] { screen->OnSettingClicked(); });
    SettingsIcon(settings);

    // The bottom tab bar.
    Node* bottom = Rect(root, "MenuBottom", {0, 0}, {0, kBottomBarHeight}, AnchorPreset::BottomStretch);
    Panel(bottom, kBar);
    auto* menuBot = bottom->AddComponent<MenuBottom>();
    platform::Button* songs = Tab(bottom, 0, Localization::Get("Songlist", "Songs"));
    platform::Button* challenge = Tab(bottom, 1, Localization::Get("Challenge", "Challenge"));
    platform::Button* ranking = Tab(bottom, 2, Localization::Get("Leaderboard", "Ranking"));
    menuBot->songlistVS = Highlight(songs->node());
    // The second highlight is lit on the leaderboard, the one other screen that shows the bar.
    menuBot->challengeVS = Highlight(ranking->node());
    songs->onClick.Add(menuBot, [menuBot] { menuBot->OnSonglistTap(); });
    challenge->onClick.Add(menuBot, [menuBot] { menuBot->OnChallengeTap(); });
    ranking->onClick.Add(menuBot, [menuBot] { menuBot->OnLeaderboardClicked(); });
    screen->menuBot = menuBot;
    bottom->SetActive(false);
    return root;
}
