/*
 * Shows one song's ranking: OnSet takes the song out of the screen data, writes its name and
 * requests the board, and the answer fills the list. The list is hidden on enable and returns only
 * with an answer.
 */
#include "ui/leaderboard/LeaderboardEachSongController.h"

#include "content/SongDataModel.h"
#include "online/CloudEachSongLeaderboard.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"
#include "session/LocalParserInitialize.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/leaderboard/LeaderboardScrollView.h"

// any_cast matches the exact stored type, so each form, const or not, needs its own test. The
// result points into the data or at what it refers to, so it must not be kept beyond them; a
// stored null pointer comes back as null.
const SongDataModel* LeaderboardEachSongController::SongOf(const std::any& data) {
    if (const auto* song = std::any_cast<SongDataModel>(&data)) return song;
    if (const auto* shared = std::any_cast<std::shared_ptr<SongDataModel>>(&data)) return shared->get();
    if (const auto* shared = std::any_cast<std::shared_ptr<const SongDataModel>>(&data)) return shared->get();
    if (const auto* plain = std::any_cast<const SongDataModel*>(&data)) return *plain;
    return nullptr;
}

void LeaderboardEachSongController::OnEnable() {
    ScreenController::OnEnable();
    if (scrollCtrl) scrollCtrl->node()->SetActive(false);
}

void LeaderboardEachSongController::OnSet(const std::any& data) {
    ScreenController::OnSet(data);
    const SongDataModel* song = SongOf(data);
    if (!song) return;
    if (songNameTxt) songNameTxt->SetText(song->songName.get());
    LocalParserInitialize::GetTopEachSongLeaderBoard(
        song->id,
        [this, alive = std::weak_ptr<char>(alive_)](std::shared_ptr<CloudEachSongLeaderboard> board) {
            // The weak pointer is tested first, since the screen may be destroyed before the
            // answer comes.
            if (alive.expired() || !board) return;
            if (loading) loading->SetActive(false);
            if (!scrollCtrl) return;
            scrollCtrl->node()->SetActive(true);
            scrollCtrl->ReloadData(std::move(board));
        });
}

void LeaderboardEachSongController::OnKeyBack() {
    ScreenController::OnKeyBack();
    if (ScreenTransition* t = ScreenTransition::instance) t->ChangeScreen(SceneConstant::Songlist, true);
}
