#pragma once
// The "Songlist" screen and the templates of its parts: the song row, the header spacer row, the tab
// button, the tab list, the last-played row and the "SongList" popup.
namespace platform {
class Node;
}

void RegisterSonglistScreen();
void UnregisterSonglistScreen();
// The "Songlist" screen's tree, as the screen manager builds it.
platform::Node* BuildSonglistScreen(platform::Node* parent);
