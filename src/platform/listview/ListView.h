#pragma once
// A virtualised vertical list: only the rows on screen exist, made from templates and recycled as
// they scroll off. The data source answers the row count, each row's height and each row's view.
//
// Layout: the list's node is the viewport (a RectTransform, clipped by its RectMask); its child
// "Content" is as tall as all rows and moves up as the list scrolls down. The scroll position is the
// content's anchoredPosition.y: 0 shows the first row at the top, maxScrollPosition() the last row at
// the bottom. Other code may move the content too; the list follows it on its next LateUpdate.
//
// Scrolling: drag (with a rubber band past the ends), fling with inertia that decays, an elastic
// return to the nearest end, and the mouse wheel. All in unscaled time, so a paused game still
// scrolls.
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvents.h"
#include "platform/listview/IListViewDataSource.h"
#include "platform/listview/ListViewRow.h"

namespace platform {

class RectTransform;
class RectMask;

class ListView : public Component, public IDragHandler, public IScrollHandler {
public:
    // Takes drags and the wheel only while set (a tab's list scrolls only while it is the shown one).
    bool vertical = true;
    bool inertia = true;
    // Share of the fling speed left after one second.
    float decelerationRate = 0.135f;
    // Seconds the elastic return takes to settle, roughly.
    float elasticity = 0.1f;
    // Canvas units one wheel notch scrolls.
    float wheelStep = 120;

    // Raised with the scroll position whenever it changes.
    Event<float> onValueChanged;

    IListViewDataSource* dataSource() const { return dataSource_; }
    void SetDataSource(IListViewDataSource* source) { dataSource_ = source; }

    // Asks the data source again for everything and shows the list from `scrollPosition` (clamped
    // to the list's range); a running fling stops.
    void ReloadData(float scrollPosition = 0);
    // Fills the visible rows again (RefreshCellView) without moving. A changed row count or heights
    // are taken in, and a list that became shorter than its position keeps its end in view.
    void RefreshVisibleRows();
    // Scrolls at once so the row's top sits `viewportOffset` (0 top .. 1 bottom) down the viewport.
    void JumpToRow(int dataIndex, float viewportOffset = 0);

    float scrollPosition() const { return position_; }
    void SetScrollPosition(float position);  // clamped; stops a fling
    // Coasts from here at `velocity` units per second (positive: down the list), as after a flick.
    void Fling(float velocity);
    float maxScrollPosition() const;
    float velocity() const { return velocity_; }
    bool dragging() const { return dragPointer_ != kNoPointer; }

    int rowCount() const { return static_cast<int>(offsets_.empty() ? 0 : offsets_.size() - 1); }
    float contentHeight() const { return offsets_.empty() ? 0 : offsets_.back(); }
    // Top of a row below the content's top edge.
    float RowOffset(int dataIndex) const;
    float viewportHeight() const;

    // A pooled row made from `templateName`, or a new one; null (with a warning) when the template
    // does not exist or has no ListViewRow on its top node. For the data source's GetRowView.
    ListViewRow* DequeueRow(std::string_view templateName);
    // The rows on screen, in data order.
    const std::vector<ListViewRow*>& visibleRows() const { return active_; }
    // The visible row showing `dataIndex`, or null.
    ListViewRow* VisibleRow(int dataIndex) const;
    // Row views made so far (new, not reused).
    int rowsCreated() const { return rowsCreated_; }

    Node* content() const { return content_; }
    RectTransform* contentTransform() const { return contentRect_; }
    RectMask* mask() const { return mask_; }

    void Awake() override;
    void LateUpdate() override;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    static constexpr int kNoPointer = -1000000;
    static constexpr float kRestTime = 0.08f;  // seconds a drag stays still before its speed is gone

    void EnsureParts();
    void ReadHeights();
    void SetPosition(float position);  // writes the content and tells listeners
    void Layout();
    void Recycle(ListViewRow* row);
    float PixelsPerUnit() const;

    IListViewDataSource* dataSource_ = nullptr;
    Node* content_ = nullptr;
    RectTransform* contentRect_ = nullptr;
    RectMask* mask_ = nullptr;

    std::vector<float> offsets_;  // row tops, with the total height last
    std::vector<ListViewRow*> active_;
    std::vector<ListViewRow*> scratch_;
    std::vector<ListViewRow*> pool_;
    int rowsCreated_ = 0;

    float position_ = 0;
    float lastPosition_ = 0;  // at the end of the previous frame, for the drag's speed
    float velocity_ = 0;      // units per second, positive scrolling down the list
    float elasticVelocity_ = 0;

    int dragPointer_ = kNoPointer;
    float dragStartPosition_ = 0;
    float dragStartY_ = 0;  // window pixels
    float stillTime_ = 0;
};

}  // namespace platform
