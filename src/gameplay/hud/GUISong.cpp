/*
 * Fills the title card from the session's record when the component is enabled and takes its
 * pieces away when TileData::OnTileStartUp fires; the subscription is keyed to this component so
 * that OnDisable can drop it.
 */
#include "gameplay/hud/GUISong.h"

#include <string>

#include "content/Localization.h"
#include "gameplay/tiles/TileData.h"
#include "platform/core/Format.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"
#include "session/PlaySession.h"

void GUISong::OnEnable() {
    Show();
    TileData::OnTileStartUp.Add(this, [this] { Hide(); });
}

void GUISong::OnDisable() { TileData::OnTileStartUp.Remove(this); }

void GUISong::Show() {
    // Without a session the card still comes up, with an empty name and a best score of 0.
    const SessionGameData* record = session ? &session->Record() : nullptr;
    const std::string name = record ? record->SongName() : std::string();
    const int32_t best = record ? record->SongBestScore() : 0;
    if (songNameUI) {
        songNameUI->SetText(platform::Format(Localization::Get("19", "SONG: {0}"), name));
        songNameUI->node()->SetActive(true);
    }
    if (highScoreUI) {
        highScoreUI->SetText(platform::Format(Localization::Get("17", "BEST: {0}"), best));
        highScoreUI->node()->SetActive(true);
    }
    if (bg) bg->SetActive(true);
}

void GUISong::Hide() {
    // This component's own node stays active, so it remains subscribed.
    if (bg) bg->SetActive(false);
    if (songNameUI) songNameUI->node()->SetActive(false);
    if (highScoreUI) highScoreUI->node()->SetActive(false);
}
