#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Templates.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/listview/ListView.h"
#include "platform/render/Image.h"
#include "platform/render/RectMask.h"
#include "support/AllocationCounter.h"
#include "support/RenderHarness.h"

using namespace platform;

namespace {

// A row that remembers what it was filled with and counts taps on it.
struct TestRow : ListViewRow, IPointerClickHandler {
    int shown = -1;
    int refreshes = 0;
    int clicks = 0;
    void RefreshCellView() override { ++refreshes; }
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

struct Source : IListViewDataSource {
    std::vector<float> heights;
    std::string rowTemplate = "Tests/ListRow";
    int GetNumberOfRows(ListView&) override { return static_cast<int>(heights.size()); }
    float GetRowHeight(ListView&, int i) override { return heights[static_cast<size_t>(i)]; }
    ListViewRow* GetRowView(ListView& list, int i) override {
        auto* row = static_cast<TestRow*>(list.DequeueRow(rowTemplate));
        if (row) row->shown = i;
        return row;
    }
};

// Canvas scale 0.5 (540 x 960 window): a list 1080 x 1600 units centred, i.e. pixels 0..540 by 80..880.
struct ListFixture : testing::Test {
    RenderHarness h;
    Canvas* canvas = nullptr;
    ListView* list = nullptr;
    Source source;

    void SetUp() override {
        Time::unscaledDeltaTime = 0;
        Templates::Register("Tests/ListRow", [](Node* parent) {
            Node* n = Node::Create("Row", parent);
            n->AddComponent<RectTransform>();
            n->AddComponent<Image>()->SetColor({0.2f, 0.2f, 0.2f, 1});
            n->AddComponent<TestRow>();
            return n;
        });
        canvas = h.AddCanvas();
        Node* n = RenderHarness::AddUi(canvas->node(), {0, 0}, {1080, 1600});
        n->AddComponent<Image>()->SetColor({0, 0, 0, 0});  // takes drags between rows
        list = n->AddComponent<ListView>();
        list->SetDataSource(&source);
    }
    void TearDown() override { Templates::Unregister("Tests/ListRow"); }

    void Rows(int count, float height) { source.heights.assign(static_cast<size_t>(count), height); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) h.Frame();
    }
    // A drag from (270, fromY) to (270, toY) in window pixels over `frames` frames, then a release.
    void Swipe(float fromY, float toY, int frames, bool release = true) {
        h.window.Press(270, fromY);
        h.Frame();
        for (int i = 1; i <= frames; ++i) {
            h.window.Move(270, fromY + (toY - fromY) * i / frames);
            h.Frame();
        }
        if (release) {
            h.window.Release();
            h.Frame();
        }
    }

    // The visible rows are contiguous, each shows its own index, sits at its offset, and together they
    // cover the viewport.
    void ExpectCoversViewport() {
        const auto& rows = list->visibleRows();
        ASSERT_FALSE(rows.empty());
        const float top = std::max(0.0f, list->scrollPosition());
        const float bottom = std::min(list->contentHeight(), list->scrollPosition() + list->viewportHeight());
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* r = static_cast<TestRow*>(rows[i]);
            EXPECT_EQ(r->dataIndex(), rows[0]->dataIndex() + static_cast<int>(i));
            EXPECT_EQ(r->shown, r->dataIndex());
            EXPECT_FLOAT_EQ(r->node()->GetComponent<RectTransform>()->anchoredPosition.y,
                            -list->RowOffset(r->dataIndex()));
        }
        EXPECT_LE(list->RowOffset(rows.front()->dataIndex()), top);
        EXPECT_GE(list->RowOffset(rows.back()->dataIndex() + 1), bottom);
        EXPECT_GT(list->RowOffset(rows.front()->dataIndex() + 1), top);
        EXPECT_LT(list->RowOffset(rows.back()->dataIndex()), bottom);
    }
};

TEST_F(ListFixture, ScrollingAThousandRowsRecyclesAFewViews) {
    Rows(1000, 240);
    list->ReloadData();
    Frames(1);
    EXPECT_FLOAT_EQ(list->maxScrollPosition(), 1000 * 240 - 1600);
    // Step through the whole list at a pace that never lines rows up with the edges.
    for (float p = 0; p <= list->maxScrollPosition(); p += 97) {
        list->SetScrollPosition(p);
        ExpectCoversViewport();
        if (HasFailure()) return;
    }
    list->SetScrollPosition(list->maxScrollPosition());
    ExpectCoversViewport();
    EXPECT_EQ(list->visibleRows().back()->dataIndex(), 999);
    const int visible = static_cast<int>(std::ceil(1600 / 240.0f));
    EXPECT_LE(list->rowsCreated(), visible + 2);
    EXPECT_EQ(list->content()->childCount(), static_cast<size_t>(list->rowsCreated()));
}

TEST_F(ListFixture, RowsOfDifferentHeightsSitAtTheirOffsets) {
    source.heights.clear();
    float total = 0;
    for (int i = 0; i < 1000; ++i) {
        source.heights.push_back(60.0f + static_cast<float>((i * 37) % 400));
        total += source.heights.back();
    }
    list->ReloadData();
    EXPECT_FLOAT_EQ(list->contentHeight(), total);
    EXPECT_FLOAT_EQ(list->RowOffset(3), 60 + 97 + 134);
    for (int row : {0, 1, 250, 500, 998, 999}) {
        list->JumpToRow(row);
        SCOPED_TRACE(row);
        ExpectCoversViewport();
        if (list->scrollPosition() < list->maxScrollPosition()) {
            EXPECT_EQ(list->visibleRows().front()->dataIndex(), row);
            EXPECT_FLOAT_EQ(list->scrollPosition(), list->RowOffset(row));
        }
    }
    // Half-way down the viewport.
    list->JumpToRow(500, 0.5f);
    EXPECT_FLOAT_EQ(list->scrollPosition(), list->RowOffset(500) - 800);
    // Drawn: a row's height matches what the source said.
    auto* rt = list->VisibleRow(500)->node()->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rt->sizeDelta.y, source.heights[500]);
}

TEST_F(ListFixture, ReloadGoesToTheAskedPositionWithinRange) {
    Rows(100, 240);
    struct Case {
        float asked, expected;
    } cases[] = {{5000, 5000}, {0, 0}, {-50, 0}, {1e9f, 100 * 240 - 1600}, {NAN, 0}};
    for (const Case& c : cases) {
        list->ReloadData(c.asked);
        SCOPED_TRACE(c.asked);
        EXPECT_FLOAT_EQ(list->scrollPosition(), c.expected);
        EXPECT_FLOAT_EQ(list->contentTransform()->anchoredPosition.y, c.expected);
        ExpectCoversViewport();
    }
    list->ReloadData(5000);
    EXPECT_EQ(list->visibleRows().front()->dataIndex(), 5000 / 240);
    // Reload asks the source again: a changed row is filled again.
    auto* row = static_cast<TestRow*>(list->VisibleRow(21));
    row->shown = -7;
    list->ReloadData(5000);
    EXPECT_EQ(static_cast<TestRow*>(list->VisibleRow(21))->shown, 21);
}

TEST_F(ListFixture, AShrunkSourceKeepsItsEndInViewAndNoRowPastIt) {
    Rows(1000, 240);
    list->ReloadData(1e9f);
    Frames(1);
    ASSERT_EQ(list->visibleRows().back()->dataIndex(), 999);

    Rows(10, 240);  // 2400 units: the end is at 800
    list->RefreshVisibleRows();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 800);
    ExpectCoversViewport();
    for (ListViewRow* r : list->visibleRows()) EXPECT_LT(r->dataIndex(), 10);
    Frames(3);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 800);

    Rows(3, 240);  // shorter than the viewport
    list->RefreshVisibleRows();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    EXPECT_EQ(list->visibleRows().size(), 3u);

    Rows(0, 240);
    list->RefreshVisibleRows();
    EXPECT_TRUE(list->visibleRows().empty());
    Frames(2);
    EXPECT_LE(list->rowsCreated(), 10);
}

TEST_F(ListFixture, RefreshFillsTheVisibleRowsWithoutMoving) {
    Rows(50, 240);
    list->ReloadData(1000);
    std::vector<int> before;
    for (ListViewRow* r : list->visibleRows()) before.push_back(static_cast<TestRow*>(r)->refreshes);
    list->RefreshVisibleRows();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 1000);
    for (size_t i = 0; i < list->visibleRows().size(); ++i)
        EXPECT_EQ(static_cast<TestRow*>(list->visibleRows()[i])->refreshes, before[i] + 1);
}

TEST_F(ListFixture, DragFollowsTheFingerAndAFlingCoastsToAStop) {
    Rows(1000, 240);
    list->ReloadData();
    Frames(1);
    // 200 pixels up = 400 units down the list, held still before letting go: no fling.
    Swipe(700, 500, 10, false);
    EXPECT_NEAR(list->scrollPosition(), 400, 0.01);
    Frames(20);
    h.window.Release();
    Frames(5);
    EXPECT_NEAR(list->scrollPosition(), 400, 1.0);

    // A quick flick: 300 pixels in 5 frames, released while moving.
    Swipe(800, 500, 5);
    const float atRelease = list->scrollPosition();
    const float v0 = list->velocity();
    EXPECT_GT(v0, 3000);
    Frames(1);
    EXPECT_GT(list->scrollPosition(), atRelease);
    Frames(30);
    EXPECT_LT(list->velocity(), v0);
    EXPECT_GT(list->velocity(), 0);
    // Coasting stops in a few seconds, some way down the list.
    Frames(600);
    EXPECT_EQ(list->velocity(), 0);
    const float rest = list->scrollPosition();
    EXPECT_GT(rest, atRelease + 1000);
    Frames(10);
    EXPECT_EQ(list->scrollPosition(), rest);
    ExpectCoversViewport();

    // A finger on a coasting list stops it.
    Swipe(800, 500, 5);
    Frames(5);
    h.window.Press(270, 400);
    Frames(3);
    EXPECT_EQ(list->velocity(), 0);
    const float held = list->scrollPosition();
    Frames(10);
    EXPECT_EQ(list->scrollPosition(), held);
    h.window.Release();
    Frames(1);
}

TEST_F(ListFixture, EndsStretchUnderTheFingerAndSpringBack) {
    Rows(30, 240);
    list->ReloadData();
    Frames(1);
    // Pull the top down by 300 pixels (600 units): the list follows less and less.
    Swipe(300, 600, 10, false);
    const float pulled = list->scrollPosition();
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -600);
    ExpectCoversViewport();
    Frames(10);  // held there
    h.window.Release();
    float last = list->scrollPosition();
    for (int i = 0; i < 60; ++i) {
        h.Frame();
        EXPECT_GE(list->scrollPosition(), last);  // back without bouncing past the end
        EXPECT_LE(list->scrollPosition(), 0);
        last = list->scrollPosition();
    }
    EXPECT_EQ(list->scrollPosition(), 0);

    // Let go while still pulling: the pull carries on a little, then the spring wins.
    Swipe(300, 600, 10);
    Frames(60);
    EXPECT_EQ(list->scrollPosition(), 0);

    // A fling into the bottom end overshoots it and settles exactly on it.
    list->SetScrollPosition(list->maxScrollPosition() - 500);
    Swipe(800, 300, 5);
    float furthest = 0;
    for (int i = 0; i < 180; ++i) {
        h.Frame();
        furthest = std::max(furthest, list->scrollPosition());
    }
    EXPECT_GT(furthest, list->maxScrollPosition());
    EXPECT_EQ(list->scrollPosition(), list->maxScrollPosition());
    EXPECT_EQ(list->velocity(), 0);
}

TEST_F(ListFixture, ATapReachesTheRowButADragDoesNot) {
    Rows(100, 240);
    list->ReloadData();
    Frames(1);
    // Row 1 spans units 240..480 below the top (pixels 80 + 120..240).
    h.window.Tap(270, 260);
    Frames(1);
    auto* row = static_cast<TestRow*>(list->VisibleRow(1));
    EXPECT_EQ(row->clicks, 1);
    // A short wobble under the threshold is still a tap.
    h.window.Press(270, 260);
    h.Frame();
    h.window.Move(270, 264);
    h.Frame();
    h.window.Release();
    h.Frame();
    EXPECT_EQ(row->clicks, 2);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    // A drag that ends over the same row is no tap.
    Swipe(260, 200, 4, false);
    h.window.Move(270, 260);
    h.Frame();
    h.window.Release();
    h.Frame();
    EXPECT_EQ(row->clicks, 2);
}

TEST_F(ListFixture, WheelStepsAndAListThatDoesNotScrollIgnoresInput) {
    Rows(100, 240);
    list->ReloadData();
    Frames(1);
    h.window.Wheel(270, 400, -2);  // towards the player: down the list
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 240);
    h.window.Wheel(270, 400, 5);
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    h.window.Wheel(270, 20, -1);  // outside the list
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);

    list->vertical = false;
    h.window.Wheel(270, 400, -1);
    Swipe(700, 300, 5);
    Frames(10);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
}

TEST_F(ListFixture, ContentMovedFromOutsideIsFollowed) {
    Rows(100, 240);
    list->ReloadData();
    float reported = -1;
    list->onValueChanged.Add(this, [&](float p) { reported = p; });
    list->contentTransform()->anchoredPosition.y = 2400;
    Frames(1);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 2400);
    EXPECT_FLOAT_EQ(reported, 2400);
    EXPECT_EQ(list->visibleRows().front()->dataIndex(), 10);
}

TEST_F(ListFixture, RowsOfDifferentTemplatesAreNotMixedUp) {
    Templates::Register("Tests/ListHeader", [](Node* parent) {
        Node* n = Node::Create("Header", parent);
        n->AddComponent<RectTransform>();
        n->AddComponent<TestRow>();
        return n;
    });
    struct Mixed : Source {
        ListViewRow* GetRowView(ListView& list, int i) override {
            auto* row =
                static_cast<TestRow*>(list.DequeueRow(i % 5 == 0 ? "Tests/ListHeader" : "Tests/ListRow"));
            row->shown = i;
            return row;
        }
    } mixed;
    mixed.heights.assign(500, 200);
    list->SetDataSource(&mixed);
    list->ReloadData();
    for (float p = 0; p < 20000; p += 150) {
        list->SetScrollPosition(p);
        for (ListViewRow* r : list->visibleRows())
            ASSERT_EQ(r->reuseIdentifier(), r->dataIndex() % 5 == 0 ? "Tests/ListHeader" : "Tests/ListRow");
    }
    // A template that does not exist leaves a gap, not a crash.
    mixed.heights.assign(3, 200);
    struct Missing : Source {
        ListViewRow* GetRowView(ListView& list, int) override { return list.DequeueRow("Tests/NoSuchRow"); }
    } missing;
    missing.heights.assign(3, 200);
    list->SetDataSource(&missing);
    list->ReloadData();
    EXPECT_TRUE(list->visibleRows().empty());
    Templates::Unregister("Tests/ListHeader");
}

// Lists scroll on every screen: once its pools are full, a swipe and its fling allocate nothing.
TEST_F(ListFixture, AWarmedUpSwipeAndFlingDoNotAllocate) {
#if !TILES_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    Rows(1000, 240);
    list->ReloadData();
    Frames(1);
    auto swipeAndCoast = [&] {
        Swipe(850, 450, 5);
        Frames(240);
    };
    swipeAndCoast();
    list->SetScrollPosition(0);
    EXPECT_EQ(testsupport::CountAllocations(swipeAndCoast), 0);
    EXPECT_GT(list->scrollPosition(), 2000);
    // Jumps that send every row back to the pool at once.
    EXPECT_EQ(testsupport::CountAllocations([&] {
                  list->JumpToRow(900);
                  list->JumpToRow(0);
                  Frames(1);
              }),
              0);
#endif
}

TEST_F(ListFixture, TheMaskClipsRowsToTheViewport) {
    Rows(100, 240);
    list->ReloadData(120);
    Frames(1);
    // Rows are dark grey inside the viewport (pixels 80..880); above and below is the camera's black.
    EXPECT_TRUE(Near(h.Pixel(270, 100), {0.2f, 0.2f, 0.2f, 1})) << Describe(h.Pixel(270, 100));
    EXPECT_TRUE(Near(h.Pixel(270, 60), {0, 0, 0, 1})) << Describe(h.Pixel(270, 60));
    EXPECT_TRUE(Near(h.Pixel(270, 900), {0, 0, 0, 1})) << Describe(h.Pixel(270, 900));
    list->mask()->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(Near(h.Pixel(270, 60), {0.2f, 0.2f, 0.2f, 1})) << Describe(h.Pixel(270, 60));
}

}  // namespace
