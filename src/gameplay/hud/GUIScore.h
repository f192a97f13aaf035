#pragma once
// The in-game score: one point per tapped tile, a bonus for perfect taps that grows with the streak,
// and a bonus for long tiles held to their end. Counts into the session's record.
#include <cstdint>
#include <vector>

#include "gameplay/hud/ReusableTween.h"
#include "platform/core/Component.h"

namespace platform {
class Node;
class Text;
}  // namespace platform
class GamePlayCtrl;
class PerfectGroup;
class TileData;

class GUIScore : public platform::Component {
public:
    platform::Text* scoreTM = nullptr;
    PerfectGroup* perfectGroup = nullptr;
    GamePlayCtrl* gamePlayCtrl = nullptr;  // the running controller, taken when the display starts
    // Perfect-bonus table: from a streak of listCombo[i] on, a perfect tap earns listScore[i] more.
    std::vector<int32_t> listCombo;
    std::vector<int32_t> listScore;

    // The counters when no session record exists (the play screen on its own).
    int32_t score = 0;
    int32_t perfectStreak = 0;
    int32_t totalTile = 0;
    // Longest run of perfect taps in this song.
    int32_t bestPerfectStreak = 0;

    // The score counted so far (the session's when one runs).
    int32_t CurrentScore() const { return const_cast<GUIScore*>(this)->Score(); }

    // Bonus of the last table entry (after the first) whose threshold `streak` reaches. Entry 0 is
    // never consulted; entries beyond the shorter list are ignored.
    static int32_t PerfectBonus(int32_t streak, const std::vector<int32_t>& combo,
                                const std::vector<int32_t>& points);
    // The hit line lies strictly inside the lowest tile length of a tile standing at `tileBottom`.
    static bool IsPerfect(float tileBottom, float hitLineHeight);

    int32_t GetPerfectScore() const;
    void UpdateScore();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnTileTapped(TileData& tile);
    void OnTileFinished(TileData& tile);
    void OnGameMissTile();

private:
    float HitLineHeight() const;
    ReusableTween punch_;
    int32_t& Score();
    int32_t& Streak();
    int32_t& Tiles();
    const int32_t& Streak() const { return const_cast<GUIScore*>(this)->Streak(); }
};
