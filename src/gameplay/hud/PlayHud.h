#pragma once
// The heads-up display of the play screen: score with its punch, the judgement of each tap with the
// perfect streak, the star/crown strip with its progress bar, the collected-diamond counter and the
// song's title card until the start tile is released. Also gives the screen its bonus diamond tile.
namespace platform {
class Canvas;
class Node;
}  // namespace platform

class BonusController;
class GUIScore;
class GUISong;
class GUIStartInGame;
class PerfectGroup;
class PlaySession;
struct PlayScreen;
class TileBonus;

struct PlayHud {
    platform::Canvas* canvas = nullptr;
    GUIScore* score = nullptr;
    PerfectGroup* perfect = nullptr;
    GUIStartInGame* stars = nullptr;
    GUISong* title = nullptr;
    TileBonus* bonusTile = nullptr;
    BonusController* bonus = nullptr;

    PlaySession* session = nullptr;  // the run played

    // What the display counted, for reports.
    int Score() const;
    int BestPerfectStreak() const;
    int Star() const;
    int DiamondCollected() const;

    // Adds the display and the bonus tile to a built play screen, before its first frame.
    static PlayHud Build(PlayScreen& screen);
};
