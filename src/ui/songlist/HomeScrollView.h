#pragma once
// The home list: the last song played, a row that offers diamonds for an ad, then every catalogue
// song.
#include <memory>
#include <string>
#include <vector>

#include "content/SongDataModel.h"
#include "platform/core/Component.h"
#include "platform/listview/IListViewDataSource.h"

namespace platform {
class ListView;
}

class HomeScrollView : public platform::Component, public platform::IListViewDataSource {
public:
    static constexpr float kDiskHeight = 975.4f;
    static constexpr float kRowHeight = 240;

    platform::ListView* scroller = nullptr;
    std::string cellSongPrefab = "SongList/ItemSongGUI";
    std::string cellAdsPrefab = "SongList/ItemWatchAds";
    std::string cellDiskPrefab = "SongList/ItemSongInDisk";
    bool isInit = false;

    int GetNumberOfRows(platform::ListView& list) override;
    float GetRowHeight(platform::ListView& list, int dataIndex) override;
    platform::ListViewRow* GetRowView(platform::ListView& list, int dataIndex) override;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    // The catalogue's songs as shared records, made once.
    std::vector<std::shared_ptr<const SongDataModel>> songs_;
};
