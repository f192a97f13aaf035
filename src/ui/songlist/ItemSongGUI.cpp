/*
 * Fills a recycled list row from a song record and turns its taps into a game start, a purchase or
 * a rewarded ad. ItemSongUpdate chooses which groups show, and PlayBtnClick repeats the same lock
 * test at the moment of the tap. An ad request parks the record in pendingAd_ until OnAdsEvent
 * sees a success carrying that very record, then grants the song or the revive. The row may be
 * refilled with another song in between, so the reward goes by the parked record and not by the
 * song on show.
 */
#include "ui/songlist/ItemSongGUI.h"

#include <algorithm>

#include "content/Localization.h"
#include "content/TestTool.h"
#include "online/AnalyticHelper.h"
#include "online/ads/AdsManager.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"
#include "session/GameServices.h"
#include "session/UserDataHelper.h"
#include "ui/PopupController.h"
#include "ui/SceneConstant.h"
#include "ui/ScreenTransition.h"
#include "ui/VisualState.h"
#include "ui/widgets/ScrollText.h"
#include "ui/widgets/StarCrownLayout.h"

namespace {

void ShowPart(platform::Node* n, bool on) {
    if (n) n->SetActive(on);
}

// The name is compared as a whole entry of the song's location list, not as part of one.
bool ListsLocation(const SongDataModel& song, const char* name) {
    const auto& l = song.location.get();
    return std::find(l.begin(), l.end(), name) != l.end();
}

// Null while there is no helper or no profile loaded; callers treat that as nothing bought and no
// best result.
const UserDataModel* RowProfile() {
    return UserDataHelper::instance ? UserDataHelper::instance->user_data.get() : nullptr;
}

}  // namespace

void ItemSongGUI::ItemSongUpdate(std::shared_ptr<const SongDataModel> value, int rowIndex) {
    song = std::move(value);
    if (!song) return;
    // The free-revive entry hides the song parts and stops here. The normal path below has to turn
    // them back on, because the same row can be reused for either kind.
    if (IsFreeRevive()) {
        ShowPart(groupLock, false);
        ShowPart(groupUnlock, false);
        if (infoVS) ShowPart(infoVS->node(), false);
        ShowPart(groupSong, false);
        ShowPart(groupGetFreeRevive, true);
        return;
    }
    ShowPart(groupGetFreeRevive, false);
    ShowPart(groupSong, true);
    if (infoVS) ShowPart(infoVS->node(), true);
    m_index = rowIndex;
    if (songName) songName->SetText(song->songName.get());
    if (author) author->SetText(song->author.get());
    if (index) index->SetText(std::to_string(rowIndex + 1));
    // A typeValue of 50 with the default text gives "x50".
    if (priceT) priceT->SetText(platform::Format(Localization::Get("song.price", "x{0}"), song->typeValue));

    const std::string& type = song->typeData.get();
    // The type doubles as the state name, so just the two types the lock pill knows are passed.
    // Other types are never locked, and the pill is hidden for them.
    if (lockVS && (type == "diamond" || type == "ads")) lockVS->SetState(std::string_view(type));
    const bool locked = IsLocked();
    ShowPart(groupLock, locked);
    ShowPart(groupUnlock, !locked);

    const UserDataModel* profile = RowProfile();
    const UserDataSong* best = profile ? profile->GetSongPlayed(song->id) : nullptr;
    if (starLayout) {
        if (best)
            starLayout->ShowStar(best->star);
        else
            starLayout->HideStarBar();
    }
    // Guitar is tested first, so a song listed under both guitar and piano gets the guitar badge,
    // state 2.
    if (infoVS) infoVS->SetState(ListsLocation(*song, "guitar") ? 2 : ListsLocation(*song, "piano") ? 1 : 0);
}

// Fills the row again from the record it already holds, which picks up a changed lock or star
// count.
void ItemSongGUI::RefreshCellView() { ItemSongUpdate(song, m_index); }

bool ItemSongGUI::IsLocked() const {
    if (!song) return false;
    const std::string& type = song->typeData.get();
    if (type != "diamond" && type != "ads") return false;
    const UserDataModel* profile = RowProfile();
    // Without a profile a priced song counts as locked, so it can't be played before the purchases
    // are known.
    return !profile || !profile->isSongBought(song->id);
}

void ItemSongGUI::PlayBtnClick() {
    if (!song) return;
    // The free-revive entry is no song to play: its button asks for its ad.
    if (IsFreeRevive()) {
        SongPlay();
        return;
    }
    // Developer mode starts a song without looking at its lock. SongBuy and SongPlayWithAd make
    // the same test, as they can be called directly.
    if (TestTool::IsDevMode()) {
        StartSong();
        return;
    }
    const std::string& type = song->typeData.get();
    if (IsLocked() && type == "diamond") {
        SongBuy();
    } else if (IsLocked() && type == "ads") {
        SongPlayWithAd();
    } else {
        StartSong();
    }
}

void ItemSongGUI::StartSong() {
    GameServices* services = GameServices::instance;
    // OnPlayGame is raised only after PlayGame was called, so a listener that closes its popup
    // isn't told of a start that didn't happen.
    if (!services || !song) return;
    services->PlayGame(song, GameMode::Normal, "songlist");
    OnPlayGame.Raise(*this);
}

void ItemSongGUI::SongBuy() {
    if (!song) return;
    if (TestTool::IsDevMode()) {
        StartSong();
        return;
    }
    // A bought song shows unlocked through the profile change; it is not started.
    if (GameServices* services = GameServices::instance) services->SongBuy(*song, "songlist");
}

void ItemSongGUI::SongPlayWithAd() {
    if (!song) return;
    if (TestTool::IsDevMode()) {
        StartSong();
        return;
    }
    AdsManager* ads = AdsManager::instance;
    if (!ads) {
        platform::Log::Warning("ItemSongGUI: no ad manager to unlock " + song->songName.get());
        return;
    }
    // Set before the call, so that an event raised from inside Rewarded_Show would already find
    // its request. A new request replaces an older one, whose answer then no longer matches.
    pendingAd_ = song;
    ads->Rewarded_Show(std::make_shared<AdsData>(SONG_PLAY_WITH_ADS, "song_item", pendingAd_));
}

void ItemSongGUI::SongPlay() {
    // Does nothing for an ordinary song; those start through PlayBtnClick.
    if (IsFreeRevive()) GetFreeRevive();
}

void ItemSongGUI::GetFreeRevive() {
    AdsManager* ads = AdsManager::instance;
    if (!ads || !IsFreeRevive()) return;
    pendingAd_ = song;
    ads->Rewarded_Show(std::make_shared<AdsData>(GET_FREE_REVIVE, "get_free_revive", pendingAd_));
}

void ItemSongGUI::LeaderBoardBtnClick() {
    if (!song) return;
    // An open popup is closed before the screen changes.
    if (auto* popups = Tiny::PopupController::instance; popups && !popups->currentPopups().empty())
        popups->Close(true);
    AnalyticHelper::Log(AnalyticHelper::EventName::LEADERBOARD_EACH_SONG, {"id", int64_t{song->id}});
    if (ScreenTransition* screens = ScreenTransition::instance)
        screens->ChangeScreen(SceneConstant::LeaderboardEachSong, false, nullptr, *song);
}

void ItemSongGUI::LogSongClick(const std::string& from) {
    AnalyticHelper::Log(AnalyticHelper::EventName::SONG_CLICK, {"placement", from});
    if (IsFreeRevive())
        AnalyticHelper::Log(AnalyticHelper::EventName::FREE_REVIVE_CLICK, {"placement", from});
}

void ItemSongGUI::OnEnable() {
    // Keyed by the row, so OnDisable can remove just this row's handler.
    AdsManager::OnAdsEvent.Add(this, [this](ADS_EVENT e, AdsDataPtr data) {
        if (data) OnAdsEvent(e, *data);
    });
}

void ItemSongGUI::OnDisable() { AdsManager::OnAdsEvent.Remove(this); }

void ItemSongGUI::OnAdsEvent(ADS_EVENT adsEvent, const AdsData& data) {
    // Only the answer to this row's own request counts: the same song may show in several tabs,
    // each with a live row, and one watched ad unlocks it once.
    if (!pendingAd_ || adsEvent != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) return;
    // any_cast matches the exact type, including the const, so the request must be built from a
    // shared_ptr<const SongDataModel> as pendingAd_ is. Another payload gives null and is ignored.
    const auto* asked = std::any_cast<std::shared_ptr<const SongDataModel>>(&data.data);
    // Compares the pointers, not the song ids: two lists hold separate records of one song, and
    // just the record that was sent matches.
    if (!asked || *asked != pendingAd_) return;
    // The request is cleared before anything is granted, so a second success event, even one
    // raised during the steps below, can't pay out twice.
    std::shared_ptr<const SongDataModel> won = std::move(pendingAd_);
    pendingAd_ = nullptr;
    GameServices* services = GameServices::instance;
    if (!services) return;
    // The request id and the song's type must agree, so a free-revive record is never bought or
    // played as a song.
    if (data.id == SONG_PLAY_WITH_ADS && won->typeData.get() != FREE_REVIVE_TYPE) {
        // Bought before the game starts, so the song is already owned when play begins.
        if (UserDataHelper::instance && UserDataHelper::instance->user_data)
            UserDataHelper::instance->user_data->BuySong(won->id);
        services->PlayGame(won, GameMode::Normal, "songlist");
        OnPlayGame.Raise(*this);
    } else if (data.id == GET_FREE_REVIVE && won->typeData.get() == FREE_REVIVE_TYPE) {
        services->RewardAdFreeRevive(1);
    }
}
