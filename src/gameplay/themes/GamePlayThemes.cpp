/*
 * While enabled, a theme listens for star changes and lends its pictures to the play field. The
 * field is dressed only at the moment of enabling, so AlignCamera's instance must exist by then.
 */
#include "gameplay/themes/GamePlayThemes.h"

#include "gameplay/hud/GUIStartInGame.h"
#include "gameplay/tiles/AlignCamera.h"
#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"

namespace {
void Dress(platform::Node* marker, const std::shared_ptr<platform::Sprite>& sprite) {
    if (!marker || !sprite) return;
    if (auto* r = marker->GetComponentInChildren<platform::SpriteRenderer>(true)) {
        r->sprite = sprite;
        r->shape = platform::SpriteRenderer::Shape::Sprite;
        // White leaves the picture untinted by the colour the plain marker had.
        r->SetColor(platform::Color::white());
    }
}
}  // namespace

void GamePlayThemes::OnEnable() {
    GUIStartInGame::OnStarChange.Add(this, [this](int star) { OnStarChange(star); });
    if (AlignCamera* field = AlignCamera::instance) {
        Dress(field->musicLine, hitLine);
        for (platform::Node* line : field->lines) Dress(line, laneSeparator);
    }
}

void GamePlayThemes::OnDisable() { GUIStartInGame::OnStarChange.Remove(this); }
