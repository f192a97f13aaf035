#pragma once
// The in-game score: one point per tapped tile, a bonus for perfect taps that grows with the streak,
// and a bonus for long tiles held to their end. Counts into the record of the run played.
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
class PlaySession;
class SessionGameData;
class TileData;

class GUIScore : public platform::Component {
public:
    platform::Text* scoreTM = nullptr;
    PerfectGroup* perfectGroup = nullptr;
    GamePlayCtrl* gamePlayCtrl = nullptr;  // the running controller, taken when the display starts
    // Perfect-bonus table: from a streak of listCombo[i] on, a perfect tap earns listScore[i] more.
    std::vector<int32_t> listCombo;
    std::vector<int32_t> listScore;

    PlaySession* session = nullptr;  // the run played: score, perfect streak and tiles go to its record
    // Longest run of perfect taps in this song.
    int32_t bestPerfectStreak = 0;

    // The run's counters; 0 without a run.
    int32_t CurrentScore() const;
    int32_t PerfectStreak() const;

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
    SessionGameData* Record() const;
    ReusableTween punch_;
};
