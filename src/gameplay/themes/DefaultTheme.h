#pragma once
// The built-in look of the play field: rounded dark tiles (the shipped art where it is installed,
// plain shapes otherwise), a long tile with a lighter fill and a tail, a start tile marked "START"
// and a translucent red wrong-lane tile.
#include <string_view>

namespace platform {
class Node;
}
class TileData;

namespace DefaultTheme {

inline constexpr std::string_view kName = "normal";

// Registers the template "Themes/normal" unless one is registered already.
void Register();

// Tile trees of the default look, each carrying its own builder so a pool can copy it.
platform::Node* BuildShortTile(platform::Node* parent);
platform::Node* BuildLongTile(platform::Node* parent);
platform::Node* BuildStartTile(platform::Node* parent);
platform::Node* BuildWrongTile(platform::Node* parent);

// An inactive prototype of a tile under `parent`, ready to be a pool's or theme's template.
TileData* MakeTemplate(platform::Node* parent, platform::Node* (*build)(platform::Node*));

}  // namespace DefaultTheme
