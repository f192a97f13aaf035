#pragma once
// What the scripted sessions do on the song list: switch tabs, bring a song's row into view, press
// its button, and read the stars it shows. Each returns an empty text when done, else why not.
#include <string>

namespace SonglistScript {

std::string Tab(const std::string& name);
// Switches to a tab listing the song when the shown one does not, then scrolls its row into view.
std::string ScrollTo(int songId);
// Presses the row's lock (diamonds or an ad); refused for a song that is not locked.
std::string Buy(int songId);
// Presses the row's play button; refused for a locked song.
std::string Play(int songId);
// The star value the row shows (0 when it shows none), or why it cannot be read.
std::string Stars(int songId, int& stars);

}  // namespace SonglistScript
