/*
 * Shows a long list using row nodes only for the part in view. ReadHeights turns the data source's
 * row heights into offsets_, a running sum from which Layout finds the visible range; rows that
 * left go to pool_, and the data source is asked for those that came in. Movement goes through
 * SetPosition and then Layout, whether it comes from a drag, the wheel, a jump or a fling.
 * LateUpdate runs the fling and the pull back from an end, and measures the finger's speed during
 * a drag. Changed data needs ReloadData or RefreshVisibleRows before offsets_ matches it.
 */
#include "platform/listview/ListView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/core/Time.h"
#include "platform/render/Canvas.h"
#include "platform/render/RectMask.h"
#include "platform/render/RectTransform.h"

namespace platform {
namespace {

// How far content dragged `overStretch` past an end moves: less and less, never a whole viewport.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // In a 400-unit viewport, 100 units past the end move the content about 48, and 400 units
    // about 142.
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` that settles in about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when smoothTime is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays above 0 and at most 1 however long the frame, so a slow frame
    // cannot make the spring blow up.
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {  // never overshoot
        out = target;
        velocity = 0;
    }
    return out;
}

}  // namespace

void ListView::Awake() { EnsureParts(); }

// Public entry points call this because they may run before Awake; content_ marks the work as
// done. A mask or "Content" child already on the node is used as it is.
void ListView::EnsureParts() {
    if (content_) return;
    Node* n = node();
    if (!n->GetComponent<RectTransform>()) n->AddComponent<RectTransform>();
    mask_ = n->GetComponent<RectMask>();
    if (!mask_) mask_ = n->AddComponent<RectMask>();
    content_ = n->Find("Content");
    if (!content_) content_ = Node::Create("Content", n);
    contentRect_ = content_->GetComponent<RectTransform>();
    if (!contentRect_) contentRect_ = content_->AddComponent<RectTransform>();
    contentRect_->SetAnchorPreset(AnchorPreset::TopStretch);
    contentRect_->anchoredPosition = {0, position_};
}

float ListView::viewportHeight() const {
    const RectTransform* rt = node() ? node()->GetComponent<RectTransform>() : nullptr;
    if (!rt) return 0;
    // A fixed-height viewport is known before its first layout; a stretched one after it.
    if (rt->anchorMin.y == rt->anchorMax.y) return std::max(0.0f, rt->sizeDelta.y);
    return std::max(0.0f, rt->rect().height);
}

// Zero when the content fits. Ten rows of 100 in a 400-unit viewport give 600.
float ListView::maxScrollPosition() const { return std::max(0.0f, contentHeight() - viewportHeight()); }

float ListView::RowOffset(int dataIndex) const {
    if (offsets_.empty()) return 0;
    // rowCount() itself is allowed: its entry is the end of the last row, which is the content
    // height.
    dataIndex = std::clamp(dataIndex, 0, rowCount());
    return offsets_[static_cast<size_t>(dataIndex)];
}

// Falls back to 1 because OnDrag divides by the result.
float ListView::PixelsPerUnit() const {
    const Canvas* canvas = node() ? node()->GetComponentInParent<Canvas>() : nullptr;
    const float s = canvas ? canvas->scale() : 1.0f;
    return s > 0 ? s : 1.0f;
}

// Stores one entry more than there are rows, so a row's height is the difference of two
// neighbours. Heights 100, 50 and 80 give offsets 0, 100, 150 and 230.
void ListView::ReadHeights() {
    const int count = dataSource_ ? std::max(0, dataSource_->GetNumberOfRows(*this)) : 0;
    offsets_.resize(static_cast<size_t>(count) + 1);
    float y = 0;
    for (int i = 0; i < count; ++i) {
        offsets_[static_cast<size_t>(i)] = y;
        const float h = dataSource_->GetRowHeight(*this, i);
        y += std::isfinite(h) && h > 0 ? h : 0.0f;  // a broken height takes no room
    }
    offsets_[static_cast<size_t>(count)] = y;
    if (contentRect_) contentRect_->sizeDelta.y = y;
}

void ListView::ReloadData(float scrollPosition) {
    EnsureParts();
    // Pooling every row first makes Layout ask the data source for all visible rows again.
    while (!active_.empty()) {
        Recycle(active_.back());
        active_.pop_back();
    }
    ReadHeights();
    velocity_ = elasticVelocity_ = 0;
    const float p = std::isfinite(scrollPosition) ? scrollPosition : 0.0f;
    SetPosition(std::clamp(p, 0.0f, maxScrollPosition()));
    // Moves along with position_, so that a jump is not measured as finger speed in LateUpdate.
    lastPosition_ = position_;
    Layout();
}

void ListView::RefreshVisibleRows() {
    EnsureParts();
    const int before = rowCount();
    ReadHeights();
    // Rows past a new end go back to the pool before anyone asks them to show missing data.
    if (rowCount() != before) {
        std::erase_if(active_, [this](ListViewRow* r) {
            if (r->dataIndex_ < rowCount()) return false;
            Recycle(r);
            return true;
        });
    }
    const float maxPos = maxScrollPosition();
    // A finger may hold the list past its end, so the position is left alone during a drag.
    if (position_ > maxPos && !dragging()) {
        velocity_ = elasticVelocity_ = 0;
        SetPosition(maxPos);
    }
    Layout();
    for (ListViewRow* r : active_) r->RefreshCellView();
}

// viewportOffset is a fraction of the viewport: 0 puts the row's top at the upper edge. With 0.5,
// a row at 1000 in a 400-unit viewport gives position 800, before clamping.
void ListView::JumpToRow(int dataIndex, float viewportOffset) {
    EnsureParts();
    if (offsets_.empty()) ReadHeights();
    velocity_ = elasticVelocity_ = 0;
    SetPosition(
        std::clamp(RowOffset(dataIndex) - viewportOffset * viewportHeight(), 0.0f, maxScrollPosition()));
    lastPosition_ = position_;
    Layout();
}

void ListView::SetScrollPosition(float position) {
    EnsureParts();
    velocity_ = elasticVelocity_ = 0;
    SetPosition(std::clamp(std::isfinite(position) ? position : 0.0f, 0.0f, maxScrollPosition()));
    lastPosition_ = position_;
    Layout();
}

void ListView::Fling(float velocity) {
    // Refused during a drag, when LateUpdate sets velocity_ from the finger.
    if (dragging() || !std::isfinite(velocity)) return;
    elasticVelocity_ = 0;
    velocity_ = velocity;
}

// Does not clamp, since drags and the spring need positions past the ends; callers clamp where
// they must. Listeners are told before the caller runs Layout, so they may still find the old
// rows.
void ListView::SetPosition(float position) {
    const bool changed = position != position_;
    position_ = position;
    if (contentRect_) contentRect_->anchoredPosition.y = position;
    if (changed) onValueChanged.Raise(position_);
}

// Takes a pooled row of the same template, or makes one. The row is in neither pool_ nor active_
// until Layout gets it back from GetRowView. Returns null if the template cannot be made or has no
// ListViewRow.
ListViewRow* ListView::DequeueRow(std::string_view templateName) {
    EnsureParts();
    for (size_t i = 0; i < pool_.size(); ++i) {
        ListViewRow* r = pool_[i];
        if (r->reuseIdentifier_ != templateName) continue;
        pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(i));
        r->node()->SetActive(true);
        return r;
    }
    Node* n = Templates::Instantiate(templateName, content_);
    if (!n) return nullptr;
    ListViewRow* r = n->GetComponent<ListViewRow>();
    if (!r) {
        Log::Warning("List row template '" + std::string(templateName) + "' has no ListViewRow");
        Destroy(n);
        return nullptr;
    }
    r->reuseIdentifier_ = std::string(templateName);
    r->listView_ = this;
    ++rowsCreated_;
    // Room for every row in any of the lists now, so a jump that pools them all allocates nothing.
    const size_t all = static_cast<size_t>(rowsCreated_);
    pool_.reserve(all);
    active_.reserve(all);
    scratch_.reserve(all);
    return r;
}

ListViewRow* ListView::VisibleRow(int dataIndex) const {
    for (ListViewRow* r : active_)
        if (r->dataIndex_ == dataIndex) return r;
    return nullptr;
}

// Leaves active_ alone: callers remove the row there themselves. Index -1 marks it as free, which
// Layout checks.
void ListView::Recycle(ListViewRow* row) {
    row->dataIndex_ = -1;
    row->node()->SetActive(false);
    pool_.push_back(row);
}

void ListView::Layout() {
    const int count = rowCount();
    // An empty range, so with no rows everything active is recycled and the fill loop does not
    // run.
    int first = 0, last = -1;
    if (count > 0 && dataSource_) {
        const float top = position_, bottom = position_ + viewportHeight();
        const auto rows = offsets_.begin(), end = offsets_.begin() + count;  // row tops only
        // Rows that only touch an edge are left out. With offsets 0, 100, 150, 230, position 100
        // and a viewport of 120, the first row top above 100 is row 2, so first is 1; no row top
        // reaches 220, so last is 2.
        first = static_cast<int>(std::upper_bound(rows, end, top) - rows) - 1;
        last = static_cast<int>(std::lower_bound(rows, end, bottom) - rows) - 1;
        // Past the start, top is negative and first comes out as -1; the clamps keep at least one
        // row in range.
        first = std::clamp(first, 0, count - 1);
        last = std::clamp(last, first, count - 1);
        // Zero-height rows at the top edge take no room: skip them.
        while (first < last && offsets_[static_cast<size_t>(first) + 1] <= top) ++first;
    }
    scratch_.clear();
    for (ListViewRow* r : active_) {
        if (r->dataIndex_ >= first && r->dataIndex_ <= last)
            scratch_.push_back(r);
        else
            Recycle(r);
    }
    active_.clear();
    size_t kept = 0;
    for (int i = first; i <= last; ++i) {
        ListViewRow* row = nullptr;
        // active_ is in index order, and so is scratch_, so a single cursor finds every row that
        // stays.
        if (kept < scratch_.size() && scratch_[kept]->dataIndex_ == i) {
            row = scratch_[kept++];
        } else {
            row = dataSource_->GetRowView(*this, i);
            // Leaves a gap, and the next Layout asks again while the row is in range.
            if (!row) continue;
            // An index other than -1 means the row is already in use, which catches a data source
            // that returns the same view for two rows.
            if (row->listView_ != this || row->dataIndex_ != -1) {
                Log::Warning("List row view not taken from this list's pool: skipped");
                continue;
            }
            row->dataIndex_ = i;
            if (auto* rt = row->node()->GetComponent<RectTransform>()) {
                rt->SetAnchorPreset(AnchorPreset::TopStretch);
                // Content y goes up, so rows further down have more negative positions.
                rt->anchoredPosition = {0, -offsets_[static_cast<size_t>(i)]};
                rt->sizeDelta.y = offsets_[static_cast<size_t>(i) + 1] - offsets_[static_cast<size_t>(i)];
            }
        }
        active_.push_back(row);
    }
}

void ListView::LateUpdate() {
    EnsureParts();
    const float dt = Time::unscaledDeltaTime;
    // Someone else may have moved the content (a header taking over a position).
    if (contentRect_->anchoredPosition.y != position_) SetPosition(contentRect_->anchoredPosition.y);
    float pos = position_;
    const float maxPos = maxScrollPosition();
    if (!dragging() && dt > 0) {
        const float bound = std::clamp(pos, 0.0f, maxPos);
        if (pos != bound) {
            // Past an end: the fling's speed feeds the spring that pulls the list back.
            if (velocity_ != 0) {
                elasticVelocity_ = velocity_;
                velocity_ = 0;
            }
            pos = SmoothDamp(pos, bound, elasticVelocity_, elasticity, dt);
            // The spring only creeps toward its target, so the last hundredth of a unit is
            // snapped.
            if (std::fabs(pos - bound) < 0.01f) {
                pos = bound;
                elasticVelocity_ = 0;
            }
        } else if (inertia && velocity_ != 0) {
            // The rate is per second, so the fall does not depend on frame length: a rate of 0.25
            // halves the speed in half a second.
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_) < 1) velocity_ = 0;
            // May run past an end; the next frame then takes the spring branch above.
            pos += velocity_ * dt;
        } else {
            velocity_ = 0;
        }
    } else if (dragging() && dt > 0) {
        // A finger that rests before lifting throws nothing.
        stillTime_ = pos == lastPosition_ ? stillTime_ + dt : 0.0f;
        // OnDrag leaves lastPosition_ alone, so this covers all the movement since the last frame.
        const float now = (pos - lastPosition_) / dt;
        // Smooths out uneven input: with dt 0.02 the weight is 0.2, so a measured 1000 lifts a
        // speed of 0 to 200.
        velocity_ = stillTime_ > kRestTime ? 0.0f : velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
    }
    SetPosition(pos);
    lastPosition_ = position_;
    // Run even when nothing moved, which picks up a changed viewport height.
    Layout();
}

void ListView::OnInitializePotentialDrag(PointerEventData&) {
    // A finger on a moving list stops it, as on a phone.
    velocity_ = 0;
}

void ListView::OnBeginDrag(PointerEventData& e) {
    // One finger drags at a time; a second one is ignored, as its id does not match in OnDrag or
    // OnEndDrag.
    if (!vertical || dragging()) return;
    dragPointer_ = e.pointerId;
    dragStartPosition_ = position_;
    // Taken from the press, so the distance covered before the drag threshold counts.
    dragStartY_ = e.pressPosition.y;
    stillTime_ = 0;
    velocity_ = elasticVelocity_ = 0;
    OnDrag(e);
}

void ListView::OnDrag(PointerEventData& e) {
    if (e.pointerId != dragPointer_) return;
    // Window y goes down, content y up: a finger moving up scrolls down the list.
    const float raw = dragStartPosition_ + (dragStartY_ - e.position.y) / PixelsPerUnit();
    const float maxPos = maxScrollPosition();
    float pos = raw;
    if (raw < 0)
        pos = RubberDelta(raw, viewportHeight());
    else if (raw > maxPos)
        pos = maxPos + RubberDelta(raw - maxPos, viewportHeight());
    SetPosition(pos);
    Layout();
}

void ListView::OnEndDrag(PointerEventData& e) {
    if (e.pointerId != dragPointer_) return;
    dragPointer_ = kNoPointer;
    // With inertia the measured speed stays and LateUpdate carries it on as a fling.
    if (!inertia) velocity_ = 0;
}

void ListView::OnScroll(PointerEventData& e) {
    if (!vertical || dragging()) return;
    // A notch away from the player shows earlier rows.
    velocity_ = elasticVelocity_ = 0;
    // Clamped, so the wheel never stretches the list past an end.
    SetPosition(std::clamp(position_ - e.scrollDelta.y * wheelStep, 0.0f, maxScrollPosition()));
    lastPosition_ = position_;
    Layout();
}

}  // namespace platform
