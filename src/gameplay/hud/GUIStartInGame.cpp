/*
 * Counts tapped tiles against thresholds taken from the chart's row count; reaching one lights the
 * step's box, writes the step into the run's record, raises OnStarChange and plays the large pop.
 * The row count arrives through OnNoteParsed, which has to come before the first tap: until then
 * starPos is all zeros and each of the first six taps would earn a step. The bar fills by about
 * one sixth per step, however many tiles the step takes.
 */
#include "gameplay/hud/GUIStartInGame.h"

#include "gameplay/hud/StepBox.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TileData.h"
#include "platform/core/Node.h"
#include "platform/render/Fade.h"
#include "platform/render/Image.h"
#include "session/PlaySession.h"
#include "ui/VisualState.h"

std::array<int32_t, 7> GUIStartInGame::StarThresholds(int32_t n) {
    // Integer division comes first: 100 rows give 0, 33, 66, 100, 150, 200, 300, and 2 rows give
    // 0, 0, 0, 2, 3, 4, 6.
    return {0, n / 3, (n / 3) * 2, n, n + n / 2, 2 * n, 3 * n};
}

void GUIStartInGame::OnEnable() {
    UpdateStar(0);
    TileData::OnTileTapped.Add(this, [this](TileData& t) { OnTileTapped(t); });
    GamePlayCtrl::OnNoteParsed.Add(
        this, [this](const std::vector<NoteGroup>& rows) { NoteParsed(static_cast<int32_t>(rows.size())); });
}

void GUIStartInGame::OnDisable() {
    TileData::OnTileTapped.Remove(this);
    GamePlayCtrl::OnNoteParsed.Remove(this);
}

void GUIStartInGame::NoteParsed(int32_t rows) {
    starPos = StarThresholds(rows);
    percent = 0.0f;
    if (currentPercent) currentPercent->SetFillAmount(0.0f);
}

void GUIStartInGame::OnTileTapped(TileData& tile) {
    (void)tile;
    const int32_t t = currentTileTapped;
    currentTileTapped = t + 1;
    if (currentStar >= 6) return;
    // A tap takes one step at most, even where several thresholds are equal.
    if (t + 1 >= starPos[currentStar + 1]) {
        ++currentStar;
        UpdateStar(currentStar);
        if (static_cast<size_t>(currentStar - 1) < listStepBox.size() && listStepBox[currentStar - 1])
            listStepBox[currentStar - 1]->Active();
        if (session) session->Record().star = currentStar;
        OnStarChange.Raise(currentStar);
    }
    if (currentStar < 6) {
        // The tap that reaches a step already counts towards the next segment; in a segment of 33
        // tiles each adds about 0.005.
        const int32_t segment = starPos[currentStar + 1] - starPos[currentStar];
        // An empty segment (a chart too short to split) is crossed by the next tap: nothing to fill.
        if (segment > 0) percent += (1.0f / 6.0f) / static_cast<float>(segment);
    } else {
        percent = 1.0f;
    }
    if (currentPercent) currentPercent->SetFillAmount(percent);
}

void GUIStartInGame::UpdateStar(int star) {
    if (star <= 0 || star > 6) {
        if (starVS) starVS->node()->SetActive(false);
        return;
    }
    starTweens.resize(start_crowns.size());
    for (StarTween& t : starTweens) t.tween.Stop();
    // The node goes active before the loop, which skips images that are inactive in the hierarchy.
    if (starVS) {
        starVS->node()->SetActive(true);
        starVS->SetState(star - 1);
    }
    int c = 0;
    for (size_t i = 0; i < start_crowns.size(); ++i) {
        platform::Image* img = start_crowns[i];
        // c counts only the images shown, so hidden ones leave no gap in the 0.15 s stagger.
        if (!img || !img->node()->activeInHierarchy()) continue;
        platform::Node* n = img->node();
        n->localScale = platform::Vec3::zero();
        img->SetAlpha(1.0f);
        StarTween& t = starTweens[i];
        if (t.order != c) t.tween.Kill();  // its wait was for another place in the row
        t.order = c;
        t.tween.Play([n, img, c] {
            platform::Sequence seq = platform::Tween::Sequence();
            seq.AppendInterval(static_cast<float>(c) * 0.15f)
                .Append(platform::Tween::Scale(n, 1.0f, 0.25f).SetEase(platform::Ease::OutExpo))
                .AppendInterval(1.5f)
                .Append(platform::Tween::Fade(img, 0.0f, 0.5f));
            return seq;
        });
        ++c;
    }
}
