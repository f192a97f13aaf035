/*
 * Checks a scrolling text and a header that follows a list by running frames on a test canvas and
 * reading positions back. The marquee tests set a text, let one frame start the rebuild and a
 * second finish it, then compare positions with the measured width. The fitting tests put two
 * lists under one header, name the current list by raising tabChanged, scroll it, and read where
 * the header and its disc end up after a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Templates.h"
#include "platform/listview/ListView.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/RectMask.h"
#include "platform/render/Text.h"
#include "support/RenderHarness.h"
#include "ui/widgets/FitPosRect.h"
#include "ui/widgets/ScrollText.h"

using namespace platform;

namespace {

// A marquee box with `copies` text elements (left-edge pivots) on a canvas.
struct MarqueeFixture : testing::Test {
    RenderHarness h;
    Canvas* canvas = nullptr;
    Node* box = nullptr;
    ScrollText* marquee = nullptr;

    // The box is its own content, so its width is what the text is fitted against. With
    // middle-left anchors and pivots, X() reads as the distance from the box's left edge to the
    // text's. Has to run before Measure(), which needs the canvas.
    void Build(int copies, float boxWidth) {
        canvas = h.AddCanvas();
        box = RenderHarness::AddUi(canvas->node(), {0, 0}, {boxWidth, 80});
        marquee = box->AddComponent<ScrollText>();
        marquee->content = box->GetComponent<RectTransform>();
        for (int i = 0; i < copies; ++i) {
            Node* t = RenderHarness::AddUi(box, {0, 0}, {10, 80}, AnchorPreset::MiddleLeft);
            marquee->listText.push_back(t->AddComponent<Text>());
        }
    }
    float X(Text* t) const { return t->GetComponent<RectTransform>()->anchoredPosition.x; }
    // The width the widget will measure for `s`.
    float Measure(const std::string& s) {
        Text* probe = RenderHarness::AddUi(canvas->node(), {0, 0}, {10, 80})->AddComponent<Text>();
        probe->SetText(s);
        return probe->preferredWidth();
    }
};

// The padding is 20, so a text of width w stands still in a box of w + 21 but scrolls in one of w
// + 20, where it would fit exactly. A box of 10 is narrower than the padding itself and scrolls as
// well.
TEST_F(MarqueeFixture, FitsOnlyWhenStrictlyNarrowerThanTheBoxLessPadding) {
    Build(3, 400);
    const std::string title = "Moonlight Sonata, first movement";
    const float w = Measure(title);
    ASSERT_GT(w, 100);
    struct Case {
        float boxWidth;
        bool scrolls;
    } cases[] = {{20 + w + 1, false}, {20 + w, true}, {20 + w - 1, true}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxWidth);
        marquee->content->sizeDelta.x = c.boxWidth;
        // Setting the same title again is ignored, so without this reset the later cases would not
        // rebuild for their new width. The two frames let the reset finish.
        marquee->SetText("");
        h.Frame();
        h.Frame();
        marquee->SetText(title);
        h.Frame();  // starts the rebuild
        EXPECT_TRUE(marquee->isRefreshing);
        h.Frame();  // finishes it
        EXPECT_FALSE(marquee->isDirty);
        EXPECT_FALSE(marquee->isRefreshing);
        EXPECT_FLOAT_EQ(marquee->sizeX, w);
        EXPECT_EQ(marquee->shouldScroll, c.scrolls);
        EXPECT_EQ(marquee->activeText.size(), c.scrolls ? 3u : 1u);
        for (size_t j = 1; j < 3; ++j) EXPECT_EQ(marquee->listText[j]->node()->activeSelf(), c.scrolls);
        if (!c.scrolls) {
            h.Frame();
            EXPECT_FLOAT_EQ(X(marquee->listText[0]), 20);  // stands still at the padding
            EXPECT_FLOAT_EQ(marquee->listText[0]->GetComponent<RectTransform>()->anchoredPosition.y, 0);
        }
    }
}

TEST_F(MarqueeFixture, TwoCopiesRunAStepApartAndSwapWithoutAJump) {
    Build(2, 200);
    marquee->speed = 600;
    marquee->SetText("A title far too long for this little box");
    h.Frame();
    h.Frame();
    ASSERT_TRUE(marquee->shouldScroll);
    Text* a = marquee->listText[0];
    Text* b = marquee->listText[1];
    const float step = marquee->sizeX + marquee->spacing;
    EXPECT_FLOAT_EQ(X(a), 20);
    EXPECT_FLOAT_EQ(X(b), 20 + step);
    int swaps = 0;
    Text* front = a;
    // At 60 frames a second, a speed of 600 gives 10 units a frame, so the loop covers 2400 units,
    // in which at least two swaps must happen.
    const float perFrame = 600.0f / 60;
    for (int i = 0; i < 240; ++i) {
        // Taken before the frame, because a swap moves this copy to the front of activeText.
        const float shownBefore = X(marquee->activeText[1]);
        h.Frame();
        const auto& act = marquee->activeText;
        ASSERT_EQ(act.size(), 2u);
        EXPECT_NEAR(X(act[1]) - X(act[0]), step, 0.01);
        EXPECT_GE(X(act[0]), -marquee->sizeX);
        if (act[0] != front) {
            ++swaps;
            // The copy that followed is now in front, one frame's step further on: no jump...
            EXPECT_NEAR(X(act[0]), shownBefore - perFrame, 0.01);
            // ...and the one that left comes back from beyond the right edge.
            EXPECT_GE(X(act[1]), 200);
            front = act[0];
        }
    }
    EXPECT_GE(swaps, 2);
}

TEST_F(MarqueeFixture, SameTextIsIgnoredAndAHiddenMarqueeRebuildsWhenShown) {
    Build(2, 200);
    marquee->SetText("A title far too long for this little box");
    h.Frame();
    h.Frame();
    ASSERT_TRUE(marquee->shouldScroll);
    marquee->SetText("A title far too long for this little box");
    EXPECT_FALSE(marquee->isDirty);

    box->SetActive(false);
    marquee->SetText("Short");
    // Frames do not rebuild the widget while it is hidden, so the old text stays and isDirty keeps
    // the request until it is shown.
    for (int i = 0; i < 5; ++i) h.Frame();
    EXPECT_TRUE(marquee->isDirty);
    EXPECT_EQ(marquee->listText[0]->text(), "A title far too long for this little box");
    box->SetActive(true);
    h.Frame();
    h.Frame();
    h.Frame();
    EXPECT_FALSE(marquee->isDirty);
    EXPECT_FALSE(marquee->shouldScroll);
    EXPECT_EQ(marquee->listText[0]->text(), "Short");

    // Hidden in the middle of a rebuild: it runs again once shown.
    marquee->SetText("Another title far too long for this little box");
    h.Frame();
    ASSERT_TRUE(marquee->isRefreshing);
    box->SetActive(false);
    h.Frame();
    box->SetActive(true);
    h.Frame();
    h.Frame();
    h.Frame();
    EXPECT_FALSE(marquee->isDirty);
    EXPECT_TRUE(marquee->shouldScroll);
}

TEST_F(MarqueeFixture, ASingleCopyComesBackAfterLeaving) {
    Build(1, 100);
    marquee->speed = 2000;
    marquee->SetText("A title far too long for this little box");
    h.Frame();
    h.Frame();
    ASSERT_TRUE(marquee->shouldScroll);
    // 2000 a second is about 33 units a frame, or 10,000 over the loop. The check holds after each
    // frame, so the copy has to be sent back in the very frame in which it would pass its own
    // width.
    for (int i = 0; i < 300; ++i) {
        h.Frame();
        ASSERT_GE(X(marquee->listText[0]), -marquee->sizeX);
    }
}

// The header fitting over two lists of rows of 240, in a 1080 x 1600 viewport.
struct FitFixture : testing::Test, IListViewDataSource {
    FitPosRect::ChangeEvent tabChanged;  // outlives the scene, as a class-wide event does
    RenderHarness h;
    std::vector<int> counts;  // rows per list
    std::vector<ListView*> lists;
    FitPosRect* fitter = nullptr;
    RectTransform* me = nullptr;
    RectTransform* fit = nullptr;
    CanvasGroup* disc = nullptr;

    int GetNumberOfRows(ListView& l) override { return counts[Index(l)]; }
    float GetRowHeight(ListView&, int) override { return 240; }
    ListViewRow* GetRowView(ListView& l, int) override { return l.DequeueRow("Tests/FitRow"); }
    // A list not yet stored gets lists.size(), which during SetUp is the very place it is about to
    // take, so counts gives the right answer even before push_back.
    size_t Index(ListView& l) const {
        return static_cast<size_t>(std::find(lists.begin(), lists.end(), &l) - lists.begin());
    }

    void SetUp() override {
        Templates::Register("Tests/FitRow", [](Node* parent) {
            Node* n = Node::Create("Row", parent);
            n->AddComponent<RectTransform>();
            n->AddComponent<ListViewRow>();
            return n;
        });
        Canvas* canvas = h.AddCanvas();
        counts = {200, 20};
        for (int i = 0; i < 2; ++i) {
            auto* l = RenderHarness::AddUi(canvas->node(), {0, 0}, {1080, 1600})->AddComponent<ListView>();
            l->SetDataSource(this);
            lists.push_back(l);
            l->ReloadData();
        }
        Node* header = RenderHarness::AddUi(canvas->node(), {0, 0}, {1080, 200});
        me = header->GetComponent<RectTransform>();
        fit = RenderHarness::AddUi(canvas->node(), {0, -100}, {1080, 200})->GetComponent<RectTransform>();
        disc = RenderHarness::AddUi(header, {0, 0}, {300, 300})->AddComponent<CanvasGroup>();
        Node* n = Node::Create("Fitter", canvas->node());
        // Inactive until its fields are set, so it starts listening to tabChanged with everything
        // in place. The first Raise has to follow activation, because an inactive fitter hears
        // nothing.
        n->SetActive(false);
        fitter = n->AddComponent<FitPosRect>();
        fitter->me = me;
        fitter->fit = fit;
        fitter->disc = disc;
        fitter->changeSource = &tabChanged;
        n->SetActive(true);
        tabChanged.Raise("", lists[0]);
    }
    void TearDown() override { Templates::Unregister("Tests/FitRow"); }
};

// The header starts at -900 and moves up with the content until it docks at -100, 800 units later.
// The ratio is the share of that way still left: at 400 it is 1 - 400 / 800 = 0.5, which is also
// the alpha, and the scale is 2 - 0.5 = 1.5. Past 800 the values stay put, and the list's mask is
// on just while docked.
TEST_F(FitFixture, HeaderFollowsTheContentAndDocks) {
    struct Case {
        float contentY;
        float meY, ratio, alpha, scale;
        bool docked;
    } cases[] = {
        {0, -900, 1, 1, 1, false},
        {400, -500, 0.5f, 0.5f, 1.5f, false},
        {800, -100, 0, 0, 2, true},
        {1500, -100, 0, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentY);
        lists[0]->SetScrollPosition(c.contentY);
        h.Frame();
        EXPECT_FLOAT_EQ(me->anchoredPosition.y, c.meY);
        EXPECT_FLOAT_EQ(disc->alpha(), c.alpha);
        EXPECT_FLOAT_EQ(fitter->tempColor.a, c.alpha);
        EXPECT_FLOAT_EQ(disc->node()->localScale.x, c.scale);
        EXPECT_FLOAT_EQ(disc->node()->localScale.y, c.scale);
        EXPECT_EQ(lists[0]->mask()->enabled(), c.docked);
    }
}

TEST_F(FitFixture, ATabChangeCarriesTheScrollPositionOver) {
    // Short list (20 rows: 4800 units, end at 3200) after the long one scrolled far down.
    lists[0]->SetScrollPosition(20000);
    h.Frame();
    tabChanged.Raise("hot", lists[1]);
    EXPECT_EQ(fitter->currentScrollView, lists[1]);
    EXPECT_EQ(fitter->target, lists[1]->contentTransform());
    // Clamped at the change itself: 20000 lies beyond the short list, so its end is taken instead.
    // The list's own position is read after the next frame.
    EXPECT_FLOAT_EQ(fitter->tempPos.y, 4800 - 1600);
    h.Frame();
    EXPECT_FLOAT_EQ(lists[1]->scrollPosition(), 3200);

    // Back to the long list: it opens where the short one was.
    lists[1]->SetScrollPosition(1000);
    // 1000 wins over the 20000 where the long list was left: the fitter carries one position
    // across tabs and does not restore one per list.
    tabChanged.Raise("mp3", lists[0]);
    h.Frame();
    EXPECT_FLOAT_EQ(lists[0]->scrollPosition(), 1000);

    // Not listening while inactive.
    fitter->node()->SetActive(false);
    tabChanged.Raise("hot", lists[1]);
    EXPECT_EQ(fitter->currentScrollView, lists[0]);
}

}  // namespace
