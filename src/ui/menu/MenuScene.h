#pragma once
// The menu scene "Menu": the top bar (level with its fill, diamonds, tiles, free revives and the
// settings button) and the bottom tab bar, over whatever screen is shown.
namespace platform {
class Node;
}

platform::Node* BuildMenuScene(platform::Node* parent);

// Heights the menu's bars take from the top and bottom of the 1080 x 1920 canvas: screens shown
// under the menu keep their own content clear of them.
inline constexpr float kTopBarHeight = 150;
inline constexpr float kBottomBarHeight = 170;
