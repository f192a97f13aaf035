/*
 * Sends the three tab taps through Go, which checks the screen, logs the tap and then changes
 * screen; Show and Hide switch the whole bar.
 */
#include "ui/menu/MenuBottom.h"

#include <string>

#include "online/AnalyticHelper.h"
#include "platform/core/Node.h"
#include "platform/screens/Scenes.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/VisualState.h"

void MenuBottom::Show(bool isSongList) {
    if (!node()->activeSelf()) node()->SetActive(true);
    // Show(true) sets the states to 1 and 0, Show(false) to 0 and 1.
    if (songlistVS) songlistVS->SetState(isSongList ? 1 : 0);
    if (challengeVS) challengeVS->SetState(isSongList ? 0 : 1);
}

void MenuBottom::Hide() { node()->SetActive(false); }

void MenuBottom::OnSonglistTap() { Go("songlist", SceneConstant::Songlist); }
void MenuBottom::OnChallengeTap() { Go("challenge", SceneConstant::Challenge); }
void MenuBottom::OnLeaderboardClicked() { Go("leaderboard", SceneConstant::Leaderboard); }

void MenuBottom::Go(const char* analyticName, const char* screen) {
    // Checked before logging, so a tap on an absent screen leaves no analytics event.
    if (!platform::Scenes::Has(screen)) return;
    AnalyticHelper::Log(AnalyticHelper::EventName::BOTTOM_TAB_CLICK, {"name", std::string(analyticName)});
    if (ScreenTransition* transition = ScreenTransition::instance) transition->ChangeScreen(screen, false);
}
