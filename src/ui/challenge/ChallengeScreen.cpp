/*
 * Runs the challenge table from request to view: enabling shows the loading line and asks the
 * server, a readable answer fills the list, the song's name and the player's own place, and the
 * play tap hands the song's id to the popup.
 */
#include "ui/challenge/ChallengeScreen.h"

#include "content/LocalizedText.h"
#include "online/APIClient.h"
#include "platform/serial/Json.h"
#include "session/GameServices.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"

namespace {
void Show(platform::Node* node, bool on) {
    if (node) node->SetActive(on);
}
}  // namespace

void ChallengeScreen::OnEnableFS() {
    // The loading state is set before the request goes out, so an answer delivered at once would
    // not be overwritten by it.
    Show(scrollCtrl ? scrollCtrl->node() : nullptr, false);
    Show(btnChallenge, false);
    Show(loading, true);
    // The answer may come after the screen is gone.
    if (APIClient* client = APIClient::Instance())
        client->Get(urlGet, [this, alive = alive_](std::optional<std::string> body) {
            if (*alive) OnDataReceived(body);
        });
}

void ChallengeScreen::OnDestroy() {
    *alive_ = false;
    ScreenController::OnDestroy();
}

void ChallengeScreen::OnDataReceived(const std::optional<std::string>& body) {
    if (!body || body->empty()) return;
    auto read = platform::FromJsonText<ChallengeData>(*body);
    if (!read) return;
    // The old table is replaced only after the new one has parsed, so an unreadable body leaves it
    // as it was.
    data = std::move(*read);
    Show(loading, false);
    Show(scrollCtrl ? scrollCtrl->node() : nullptr, true);
    Show(btnChallenge, true);
    if (scrollCtrl) scrollCtrl->ReloadData(data->data);
    songID = data->song;
    if (songTxt) {
        const SongDataModel* song =
            GameServices::instance ? GameServices::instance->GetSongModelWithId(songID) : nullptr;
        songTxt->SetText(song ? song->songName.get() : std::string());
    }
    const std::string myId = APIClient::GetID();
    for (size_t i = 0; i < data->data.size(); ++i) {
        const ChallengeItemModel& entry = data->data[i];
        if (entry.id != myId) continue;
        if (meNone) meNone->SetEnabled(false);  // a language switch must not write over the entry
        // The index goes over zero-based, 0 for the first entry; the loop ends at the first match.
        if (me) me->InitMe(static_cast<int>(i), entry.name, entry.score);
        break;
    }
}

void ChallengeScreen::PlaySongChallenge() {
    // songID is -1 until a table arrives, and a song the catalogue lacks opens no popup.
    if (!GameServices::instance || !GameServices::instance->GetSongModelWithId(songID)) return;
    if (ScreenTransition* screens = ScreenTransition::Instance())
        screens->OpenPopUp(SceneConstant::PopUpChallenge, songID);
}
