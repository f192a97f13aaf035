#pragma once
// The song list of one tab: a header row, then the tab's songs, with the free-revive entry slotted
// in where the remote configuration says. It is its list view's data source; a profile change
// refills the visible rows in place, so the list never jumps.
#include <memory>
#include <string>
#include <vector>

#include "content/SongDataModel.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/listview/IListViewDataSource.h"

namespace platform {
class CanvasGroup;
class ListView;
class RectMask;
class RectTransform;
}  // namespace platform

class SonglistScrollView : public platform::Component, public platform::IListViewDataSource {
public:
    static constexpr float kHeaderHeight = 570;
    static constexpr float kRowHeight = 240;

    // A list scrolled: the list and its position.
    static inline platform::Event<platform::ListView*, float> OnScrollValueChanged;

    platform::ListView* scroller = nullptr;
    std::string cellViewPrefab = "SongList/ItemSongGUI";
    std::string cellViewPrefab2 = "SongList/CellView2";  // the header row: a blank spacer
    platform::ListView* scrollRect = nullptr;
    platform::RectMask* rectMask = nullptr;
    platform::RectTransform* rectTransform = nullptr;
    platform::CanvasGroup* canvasGroup = nullptr;
    std::string location = "vn";
    bool isInit = false;
    bool isAddFreeRevive = false;
    std::vector<std::shared_ptr<const SongDataModel>> songs;

    // Takes the catalogue's songs of `location` when it has none yet (the location must exist),
    // then the free-revive entry.
    void LoadSongs();
    // Inserts the free-revive entry at the configured index for this location, once. An index past
    // the end appends it.
    void AddItemFreeRevive();
    void OnValueChanged(float value);

    int GetNumberOfRows(platform::ListView& list) override;
    float GetRowHeight(platform::ListView& list, int dataIndex) override;
    platform::ListViewRow* GetRowView(platform::ListView& list, int dataIndex) override;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    bool tookSongs_ = false;
};
