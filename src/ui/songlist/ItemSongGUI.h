#pragma once
// One song row of the song lists: name and author (marquees), row number, best stars or crowns, and
// either the lock (diamond price or an ad) or the play button. A tap on the row or its button plays
// the song, or unlocks it first. The free-revive entry uses the same row with its own group.
#include <any>
#include <memory>
#include <string>

#include "content/SongDataModel.h"
#include "online/ads/ADS_EVENT.h"
#include "online/ads/AdsData.h"
#include "platform/core/Event.h"
#include "platform/listview/ListViewRow.h"

namespace platform {
class Node;
class Text;
}  // namespace platform
class ScrollText;
class StarCrownLayout;
class VisualState;

class ItemSongGUI : public platform::ListViewRow {
public:
    static constexpr const char* SONG_PLAY_WITH_ADS = "SongPlayWithAd";
    static constexpr const char* GET_FREE_REVIVE = "GetFreeRevive";
    static constexpr const char* FREE_REVIVE_TYPE = "free_revive";

    // Raised with the row after it started its song.
    platform::Event<ItemSongGUI&> OnPlayGame;

    ScrollText* songName = nullptr;
    ScrollText* author = nullptr;
    platform::Text* index = nullptr;
    platform::Text* priceT = nullptr;
    platform::Node* groupLock = nullptr;
    platform::Node* groupUnlock = nullptr;
    platform::Node* groupGetFreeRevive = nullptr;
    // The song's own parts (labels, stars, badge): a recycled row must not show a previous song's
    // on the free-revive entry.
    platform::Node* groupSong = nullptr;
    StarCrownLayout* starLayout = nullptr;
    // Row songs are shared with their list, so the ad request can carry this row's own record.
    std::shared_ptr<const SongDataModel> song;
    VisualState* lockVS = nullptr;
    VisualState* infoVS = nullptr;
    int m_index = 0;
    // Placement text the row's buttons log with "song_click".
    std::string placement = "songlist";

    void ItemSongUpdate(std::shared_ptr<const SongDataModel> song, int index);
    void RefreshCellView() override;

    void PlayBtnClick();
    void SongBuy();
    void SongPlayWithAd();
    void SongPlay();
    void GetFreeRevive();
    void LeaderBoardBtnClick();
    void LogSongClick(const std::string& from);

    // Locked: a "diamond" or "ads" song the profile has not bought.
    bool IsLocked() const;
    bool IsFreeRevive() const { return song && song->typeData.get() == FREE_REVIVE_TYPE; }
    // The request this row is waiting on, if any: its record is what the ad event must carry.
    const std::shared_ptr<const SongDataModel>& pendingAd() const { return pendingAd_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void StartSong();
    void OnAdsEvent(ADS_EVENT adsEvent, const AdsData& data);

    std::shared_ptr<const SongDataModel> pendingAd_;
};
