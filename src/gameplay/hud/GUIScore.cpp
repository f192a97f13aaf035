/*
 * Turns tile taps, finished long tiles and misses into points and a streak of perfect taps. Both
 * values live in the session's run record, not here, so every handler reads and changes that
 * record and does nothing to the score without one. Handlers that add points then call
 * UpdateScore, which redraws the total from the record.
 */
#include "gameplay/hud/GUIScore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "content/RemoteConfigService.h"
#include "gameplay/chart/GamePlayConfig.h"
#include "gameplay/hud/PerfectGroup.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileBonus.h"
#include "gameplay/tiles/TileData.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/core/Node.h"
#include "platform/core/Tween.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"
#include "session/PlaySession.h"

// The last threshold reached wins, so combo must be in ascending order. With combo {0, 5, 10} and
// points {0, 1, 2}, a streak of 4 gives 0, 7 gives 1 and 12 gives 2. Entry 0 is never read, and
// entries without a partner in the other list are ignored.
int32_t GUIScore::PerfectBonus(int32_t streak, const std::vector<int32_t>& combo,
                               const std::vector<int32_t>& points) {
    int32_t result = 0;
    const size_t n = std::min(combo.size(), points.size());
    for (size_t i = 1; i < n; ++i)
        if (streak >= combo[i]) result = points[i];
    return result;
}

// True while the tile's bottom is below the hit line by more than 0 and less than twice the limit.
// If the limit were 1 and the line at 0, a bottom at -0.5 gives 0.5 < 1 and passes, while one at 0
// gives 1 and fails.
bool GUIScore::IsPerfect(float tileBottom, float hitLineHeight) {
    constexpr float kLimit = GamePlayConfig::LIMIT_PERFECT;
    return std::fabs(tileBottom + kLimit - hitLineHeight) < kLimit;
}

int32_t GUIScore::GetPerfectScore() const { return PerfectBonus(PerfectStreak(), listCombo, listScore); }

SessionGameData* GUIScore::Record() const { return session ? &session->Record() : nullptr; }

int32_t GUIScore::CurrentScore() const {
    const SessionGameData* run = Record();
    return run ? run->score : 0;
}

int32_t GUIScore::PerfectStreak() const {
    const SessionGameData* run = Record();
    return run ? run->perfectStreak : 0;
}

void GUIScore::Start() {
    if (!gamePlayCtrl) gamePlayCtrl = GamePlayCtrl::instance;
    if (RemoteConfigService::Instance) {
        const auto& table = RemoteConfigService::Instance->remoteConfig.conditionPerfectScore;
        listCombo = table.listCombo;
        listScore = table.listScore;
    }
}

void GUIScore::OnEnable() {
    TileData::OnTileTapped.Add(this, [this](TileData& t) { OnTileTapped(t); });
    TileData::OnTileFinished.Add(this, [this](TileData& t) { OnTileFinished(t); });
    GamePlayCtrl::OnGameMissTile.Add(this, [this] { OnGameMissTile(); });
}

// The events are static, so handlers left behind would still call into this component after it is
// disabled.
void GUIScore::OnDisable() {
    TileData::OnTileTapped.Remove(this);
    TileData::OnTileFinished.Remove(this);
    GamePlayCtrl::OnGameMissTile.Remove(this);
}

void GUIScore::OnTileTapped(TileData& tile) {
    // Start and bonus tiles are left out, so they add no points and neither extend nor break the
    // streak.
    if (dynamic_cast<TileStart*>(&tile) || dynamic_cast<TileBonus*>(&tile)) return;
    SessionGameData* run = Record();
    if (!gamePlayCtrl || !run) return;
    run->totalTile += 1;
    if (IsPerfect(tile.GetHeight(), HitLineHeight())) {
        // Raised before GetPerfectScore reads it back from the record, so the tap that reaches a
        // threshold already earns its bonus. If 5 in a row is worth 1 point, the fifth perfect tap
        // scores 1 + 1 = 2.
        run->perfectStreak += 1;
        bestPerfectStreak = std::max(bestPerfectStreak, run->perfectStreak);
        run->score += GetPerfectScore() + 1;
        if (perfectGroup) perfectGroup->UpdateStatus(true, run->perfectStreak - 1, true);
    } else {
        run->perfectStreak = 0;
        run->score += 1;
        if (perfectGroup) perfectGroup->UpdateStatus(false, 0, true);
    }
    UpdateScore();
}

// Needs gamePlayCtrl to be set; OnTileTapped checks that before calling.
float GUIScore::HitLineHeight() const {
    const AlignCamera* field = gamePlayCtrl->alignCamera;
    if (field && field->musicLine) return field->musicLine->position().y;
    return std::numeric_limits<float>::infinity();  // no hit line: no tap is perfect
}

// Pays a long tile's bonus on top of the point from its tap. The height comes from the sprite when
// there is one, else from the tile's size.
void GUIScore::OnTileFinished(TileData& tile) {
    auto* tileLong = dynamic_cast<TileLong*>(&tile);
    SessionGameData* run = Record();
    if (!tileLong || !run) return;
    const float height = tile.sprite ? tile.sprite->size.y : tile.GetSize().y;
    run->score += TileLong::BonusForHeight(height);
    UpdateScore();
}

// A miss ends the streak but takes no points away.
void GUIScore::OnGameMissTile() {
    if (SessionGameData* run = Record()) run->perfectStreak = 0;
    if (perfectGroup) perfectGroup->UpdateStatus(false, 0, false);
}

void GUIScore::UpdateScore() {
    if (!scoreTM) return;
    scoreTM->SetText(std::to_string(CurrentScore()));
    platform::Node* n = scoreTM->node();
    // Stopped and reset to full size first: a quick second tap would otherwise start its punch
    // from a half-finished scale, and the text could drift in size.
    punch_.Stop();
    n->localScale = platform::Vec3::one();
    punch_.Play([n] { return platform::Tween::PunchScale(n, {0.1f, 0.1f, 0.0f}, 0.15f, 10, 1); });
}
