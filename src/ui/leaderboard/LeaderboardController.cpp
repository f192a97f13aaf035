/*
 * Requests the global ranking and the friend list each time the screen is enabled, and fills each
 * scroll list when its answer comes. The two answers are independent and may arrive in either
 * order. The tab handler only switches which list object is active, without loading anything.
 */
#include "ui/leaderboard/LeaderboardController.h"

#include <algorithm>

#include "online/CloudLeaderboard.h"
#include "online/FBProfileFriends.h"
#include "platform/core/Node.h"
#include "platform/input/Toggle.h"
#include "platform/render/Text.h"
#include "session/FacebookManager.h"
#include "session/LocalParserInitialize.h"
#include "session/UserDataHelper.h"
#include "ui/leaderboard/LeaderboardScrollView.h"

void LeaderboardController::OnEnable() {
    ScreenController::OnEnable();
    if (scrollCtrl) scrollCtrl->node()->SetActive(false);
    // The callbacks capture a raw `this`, so they test this weak pointer before touching a member;
    // it expires when the screen is destroyed.
    std::weak_ptr<char> alive = alive_;
    LocalParserInitialize::GetTopLeaderBoard([this, alive](std::shared_ptr<CloudLeaderboard> board) {
        if (alive.expired() || !board) return;
        if (indexMeText) indexMeText->SetText(std::to_string(board->index_me));
        const UserDataHelper* store = UserDataHelper::instance;
        if (nameText && store && store->user_data)
            nameText->SetText(store->user_data->profile->facebook_name.get());
        if (loading) loading->SetActive(false);
        if (!scrollCtrl) return;
        scrollCtrl->node()->SetActive(true);
        if (!board->data.isNull()) {
            auto& rows = board->data.edit();
            // Most crowns first, sorted in place before the board is handed over, so row positions
            // match the ranking.
            std::sort(rows.begin(), rows.end(), [](const GlobalPlayerModel& a, const GlobalPlayerModel& b) {
                return a.total_crown > b.total_crown;
            });
        }
        scrollCtrl->ReloadData(std::move(board));
    });
    if (FacebookManager* facebook = FacebookManager::instance)
        facebook->GetListFriendInfo([this, alive](const FBProfileFriends* friends) {
            if (alive.expired() || !friends) return;
            if (loading) loading->SetActive(false);
            if (scrollCtrl) scrollCtrl->node()->SetActive(true);
            // The list gets its own shared copy, as the callback receives only a raw pointer.
            if (friendsScrollList)
                friendsScrollList->ReloadData(std::make_shared<FBProfileFriends>(*friends));
        });
}

void LeaderboardController::OnToggleClick() {
    if (friendList && friendBtn) friendList->SetActive(friendBtn->isOn());
    if (globalList && globalBtn) globalList->SetActive(globalBtn->isOn());
}
