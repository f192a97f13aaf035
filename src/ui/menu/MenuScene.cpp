/*
 * Builds the menu's node tree in code and wires it up. The helpers make tabs, chips and icons;
 * BuildMenuScene places them, gives each component pointers to the widgets it updates and connects
 * the button clicks. After that the value chips refill themselves through TopBarElement, while the
 * settings button and the tabs call MenuScreen and MenuBottom.
 */
#include "ui/menu/MenuScene.h"

#include <string>

#include "content/LocalizedText.h"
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

namespace {

// Above the screens' own canvases, below the popups.
constexpr int kMenuSortingOrder = 20;
constexpr Color kMenuBar{0.12f, 0.13f, 0.18f, 0.96f};
constexpr Color kMenuChip{1, 1, 1, 0.1f};

// Writes a color as "r,g,b,a" text for the state values, which are strings. Each part gets six
// decimals, so 0.5 becomes 0.500000.
std::string VsColorText(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// A two-state switcher for a tab: its highlight is clear in state 0 and lit in state 1.
VisualState* TabHighlight(Node* tab) {
    Node* bar = uikit::Rect(tab, "Highlight", {0, -6}, {220, 12}, AnchorPreset::TopCenter);
    platform::Image* img = uikit::Panel(bar, {0, 0, 0, 0}, 6);
    // The highlight lies over the tab, so it must not catch taps meant for the tab's button.
    img->raycastTarget = false;
    auto* vs = tab->AddComponent<VisualState>();
    vs->stateNames = {"Off", "On"};
    VSValue v;
    v.property = "color";
    v.target = platform::PropertyTarget(img);
    // The values follow the order of stateNames: index 0 is the clear color, index 1 the accent
    // color.
    v.stateValues = {VsColorText({0, 0, 0, 0}), VsColorText(uikit::kAccent)};
    v.defaultValue = v.stateValues[0];
    vs->listValue.push_back(std::move(v));
    vs->SetStateWithoutTransition(0);
    return vs;
}

platform::Button* MenuTab(Node* bar, int index, const std::string& text) {
    // Each tab is 360 wide, so indices 0, 1 and 2 start at 0, 360 and 720, and the third ends at
    // 1080, the full canvas width. A fourth tab would need narrower ones.
    Node* tab =
        uikit::Rect(bar, "Tab", {index * 360.0f, 0}, {360, kBottomBarHeight}, AnchorPreset::BottomLeft);
    // Fully transparent, but unlike the label it is not taken out of raycasts, so the tab can be
    // tapped beside its words.
    uikit::Panel(tab, {0, 0, 0, 0});
    auto* button = tab->AddComponent<platform::Button>();
    platform::Text* label = uikit::Label(tab, text, {0, -6}, 44, Color::white(), AnchorPreset::Center, 340);
    label->SetShrinkToFit(true);
    label->raycastTarget = false;
    return button;
}

// Finds the caption by type. MenuTab puts a single Text under the tab; with a second one this
// search could return the wrong label.
platform::Text* TabLabel(platform::Button* tab) {
    return tab->node()->GetComponentInChildren<platform::Text>(true);
}

// A chip of the top bar: an icon and its value.
TopBarElement* TopBarChip(Node* bar, const char* name, float x, TopBarElement::ElementType type) {
    Node* chip = uikit::Rect(bar, name, {x, -25}, {180, 100}, AnchorPreset::TopLeft);
    uikit::Panel(chip, kMenuChip, 50);
    auto* element = chip->AddComponent<TopBarElement>();
    // The type is set before the label, so a refresh that ran without a label would return early
    // and never write the value of the default type.
    element->eType = type;
    element->typeValueText = uikit::Label(chip, "", {30, 0}, 44, Color::white(), AnchorPreset::Center, 110);
    element->typeValueText->SetShrinkToFit(true);
    return element;
}

Node* TopBarIcon(TopBarElement* chip, platform::Vec2 size, Color color, float radius) {
    Node* mark = uikit::Rect(chip->node(), "Icon", {-48, 0}, size);
    uikit::Panel(mark, color, radius)->raycastTarget = false;
    return mark;
}

// Three bars: the settings button needs no words.
void SettingsIcon(Node* button) {
    // With i at -1, 0 and 1 the bars sit at -18, 0 and 18; being 8 high, they leave gaps of 10.
    for (int i = -1; i <= 1; ++i)
        uikit::Panel(uikit::Rect(button, "Bar", {0, i * 18.0f}, {52, 8}), Color::white(), 4)->raycastTarget =
            false;
}

}  // namespace

Node* BuildMenuScene(Node* parent) {
    Node* root = Node::Create("Menu", parent);
    root->AddComponent<platform::Canvas>()->sortingOrder = kMenuSortingOrder;
    auto* screen = root->AddComponent<MenuScreen>();

    // The top bar.
    Node* top = uikit::Rect(root, "TopBar", {0, 0}, {0, kTopBarHeight}, AnchorPreset::TopStretch);
    uikit::Panel(top, kMenuBar);
    top->AddComponent<TopBarGUI>();
    // The chips share one row: Level covers 24 to 324, and the 180-wide chips start at 344, 540
    // and 736, so the last ends at 916. The settings button takes 936 to 1056 of the 1080 width. A
    // wider chip means moving those after it.
    Node* levelChip = uikit::Rect(top, "Level", {24, -25}, {300, 100}, AnchorPreset::TopLeft);
    uikit::Panel(levelChip, kMenuChip, 50);
    auto* level = levelChip->AddComponent<TopBarLevel>();
    level->typeValueText =
        uikit::Label(levelChip, "", {0, 16}, 42, Color::white(), AnchorPreset::Center, 260);
    Node* track = uikit::Rect(levelChip, "Track", {0, -28}, {240, 16});
    uikit::Panel(track, {1, 1, 1, 0.2f}, 8)->raycastTarget = false;
    level->fillImg =
        uikit::Panel(uikit::Rect(track, "Fill", {0, 0}, {0, 0}, AnchorPreset::StretchAll), uikit::kAccent, 8);
    // Needed for the progress display: TopBarLevel sets a fill amount between 0 and 1, which only
    // a Filled image draws as a partial bar.
    level->fillImg->type = platform::Image::Type::Filled;
    level->fillImg->raycastTarget = false;
    levelChip->AddComponent<platform::Button>()->onClick.Add(level, [level] { level->OnElementClicked(); });
    // A 36 x 36 square turned by 45 degrees makes the diamond shape.
    TopBarIcon(TopBarChip(top, "Diamond", 344, TopBarElement::ElementType::Diamond), {36, 36},
               {0.35f, 0.85f, 1.0f, 1}, 4)
        ->localRotation = 45;
    // The white 34 x 46 mark shows as a border 4 wide around the dark 26 x 38 face.
    Node* tile = TopBarIcon(TopBarChip(top, "Tile", 540, TopBarElement::ElementType::Tile), {34, 46},
                            Color::white(), 4);
    uikit::Panel(uikit::Rect(tile, "Face", {0, 0}, {26, 38}), {0.05f, 0.05f, 0.07f, 1}, 3)->raycastTarget =
        false;
    // A radius of 23 is half of 46, which makes the mark a circle.
    Node* revive = TopBarIcon(TopBarChip(top, "FreeRevive", 736, TopBarElement::ElementType::FreeRevive),
                              {46, 46}, {0.3f, 0.8f, 0.45f, 1}, 23);
    uikit::Label(revive, "<b>+</b>", {0, 2}, 40, Color::white(), AnchorPreset::Center, 46)->raycastTarget =
        false;
    Node* settings = uikit::Rect(top, "Setting", {-24, -25}, {120, 100}, AnchorPreset::TopRight);
    uikit::Panel(settings, uikit::kAccent, 36);
    settings->AddComponent<platform::Button>()->onClick.Add(screen, [screen] { screen->OnSettingClicked(); });
    SettingsIcon(settings);

    // The bottom tab bar.
    Node* bottom =
        uikit::Rect(root, "MenuBottom", {0, 0}, {0, kBottomBarHeight}, AnchorPreset::BottomStretch);
    uikit::Panel(bottom, kMenuBar);
    auto* menuBot = bottom->AddComponent<MenuBottom>();
    platform::Button* songs = MenuTab(bottom, 0, "Songs");
    LocalizedText::Attach(TabLabel(songs), "menu.songlist");
    platform::Button* challenge = MenuTab(bottom, 1, "Challenge");
    LocalizedText::Attach(TabLabel(challenge), "menu.challenge");
    platform::Button* ranking = MenuTab(bottom, 2, "Leaderboard");
    LocalizedText::Attach(TabLabel(ranking), "menu.leaderboard");
    menuBot->songlistVS = TabHighlight(songs->node());
    // The second highlight is lit on the leaderboard, the one other screen that shows the bar.
    menuBot->challengeVS = TabHighlight(ranking->node());
    songs->onClick.Add(menuBot, [menuBot] { menuBot->OnSonglistTap(); });
    challenge->onClick.Add(menuBot, [menuBot] { menuBot->OnChallengeTap(); });
    ranking->onClick.Add(menuBot, [menuBot] { menuBot->OnLeaderboardClicked(); });
    screen->menuBot = menuBot;
    // The bar starts hidden and appears when MenuBottom::Show activates its node.
    bottom->SetActive(false);
    return root;
}
