/*
 * Subscribes to star changes while the component is enabled, with this as the key for removal.
 */
#include "gameplay/GamePlayThemes.h"

#include "gameplay/GUIStartInGame.h"

void GamePlayThemes::OnEnable() {
    GUIStartInGame::OnStarChange.Add(this, [this](int star) { OnStarChange(star); });
}

void GamePlayThemes::OnDisable() { GUIStartInGame::OnStarChange.Remove(this); }
