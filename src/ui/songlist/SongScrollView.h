#pragma once
// A plain list of given songs, one row each (the song-list popup). A row that starts its song is
// passed on through OnPlayGame.
#include <memory>
#include <string>
#include <vector>

#include "content/SongDataModel.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/listview/IListViewDataSource.h"

namespace platform {
class ListView;
}
class ItemSongGUI;

class SongScrollView : public platform::Component, public platform::IListViewDataSource {
public:
    static constexpr float kRowHeight = 240;

    platform::Event<ItemSongGUI&> OnPlayGame;
    platform::ListView* scroller = nullptr;
    std::string cellViewPrefab = "SongList/ItemSongGUI";
    bool isInit = false;
    std::vector<std::shared_ptr<const SongDataModel>> songs;

    // Shows these songs from the top.
    void Init(const std::vector<SongDataModel>& data);

    int GetNumberOfRows(platform::ListView& list) override;
    float GetRowHeight(platform::ListView& list, int dataIndex) override;
    platform::ListViewRow* GetRowView(platform::ListView& list, int dataIndex) override;

    void OnEnable() override;
    void OnDisable() override;
};
