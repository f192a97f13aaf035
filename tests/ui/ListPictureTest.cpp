// A long list drawn by the headless renderer mid-fling: 1,000 rows of three heights, each with a
// marquee name (the long ones running), under a header whose own title runs too. Set
// TILES_SCREENSHOT_DIR to keep the frames as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Templates.h"
#include "platform/listview/ListView.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RectMask.h"
#include "platform/render/Text.h"
#include "support/RenderHarness.h"
#include "ui/widgets/ScrollText.h"

using namespace platform;

namespace {

// The colours are named because the test compares drawn pixels with them as well as painting with
// them.
constexpr Color kHeader{0.12f, 0.16f, 0.3f, 1};
constexpr Color kBackdrop{0.05f, 0.05f, 0.07f, 1};

// Keeps pointers to the parts that change, so that GetRowView can refill a reused row without
// searching its nodes.
struct PictureRow : ListViewRow {
    Image* bar = nullptr;
    Text* label = nullptr;
    ScrollText* name = nullptr;
};

Node* Ui(Node* parent, Vec2 pos, Vec2 size, AnchorPreset preset = AnchorPreset::Center) {
    return RenderHarness::AddUi(parent, pos, size, preset);
}

// Builds a running text: a masked box that clips it, and two Text nodes handed to ScrollText
// through listText. The box is 1.4 times the font size high, so size 52 gives 72.8.
ScrollText* Marquee(Node* parent, Vec2 pos, float width, float fontSize) {
    Node* box = Ui(parent, pos, {width, fontSize * 1.4f});
    box->AddComponent<RectMask>();
    auto* m = box->AddComponent<ScrollText>();
    m->content = box->GetComponent<RectTransform>();
    m->speed = 120;
    for (int i = 0; i < 2; ++i) {
        auto* t = Ui(box, {0, 0}, {10, fontSize * 1.4f}, AnchorPreset::MiddleLeft)->AddComponent<Text>();
        t->SetFontSize(fontSize);
        t->SetAlignment(TextAnchor::MiddleLeft);
        m->listText.push_back(t);
    }
    return m;
}

Node* BuildRow(Node* parent) {
    Node* n = Node::Create("SongRow", parent);
    n->AddComponent<RectTransform>();
    auto* row = n->AddComponent<PictureRow>();
    Node* bar = Ui(n, {0, 0}, {-40, -16}, AnchorPreset::StretchAll);
    // On a stretched rectangle the size is relative to the parent, so the bar is 40 narrower and
    // 16 lower than its row. A row of 320 gets a bar of 304, and the gap left around it is the
    // gutter tested below.
    bar->GetComponent<RectTransform>()->sizeDelta = {-40, -16};
    row->bar = bar->AddComponent<Image>();
    row->bar->cornerRadius = 24;
    row->label = Ui(bar, {40, 0}, {220, 80}, AnchorPreset::MiddleLeft)->AddComponent<Text>();
    row->label->SetFontSize(44);
    row->label->SetAlignment(TextAnchor::MiddleLeft);
    row->name = Marquee(bar, {130, 0}, 560, 52);
    return n;
}

struct Songs : IListViewDataSource {
    int GetNumberOfRows(ListView&) override { return 1000; }
    // Heights repeat as 320, 240 and 180, or 740 for three rows, so a row's offset cannot be found
    // by multiplying one height. All 1,000 rows add up to 246,740.
    float GetRowHeight(ListView&, int i) override {
        return i % 3 == 0 ? 320.0f : i % 3 == 1 ? 240.0f : 180.0f;
    }
    ListViewRow* GetRowView(ListView& list, int i) override {
        // The cast relies on the template's BuildRow, which adds a PictureRow. A dequeued row may
        // have shown another index, so colour, number and name are all written again below.
        auto* row = static_cast<PictureRow*>(list.DequeueRow("Pictures/SongRow"));
        // Eight steps from 0.3 to 0.65, so neighbouring rows of one kind differ in colour.
        const float shade = 0.3f + 0.05f * static_cast<float>(i % 8);
        row->bar->SetColor(i % 3 == 0 ? Color{0.85f, shade, 0.3f, 1} : Color{0.3f, shade + 0.2f, 0.85f, 1});
        row->label->SetText("#" + std::to_string(i + 1));
        // Even indexes get a title wider than the row, which must run. Odd ones get a short title,
        // so both kinds are on screen together.
        row->name->SetText(i % 2 == 0 ? "Song " + std::to_string(i + 1) + ": a title far too long for its row"
                                      : "Song " + std::to_string(i + 1));
        return row;
    }
};

struct ListPicture : testing::Test {
    RenderHarness h;
    Songs songs;
    ListView* list = nullptr;
    ScrollText* title = nullptr;

    void SetUp() override {
        // The template has to be registered before ReloadData, which leads the list to ask for
        // rows by this name.
        Templates::Register("Pictures/SongRow", BuildRow);
        h.AddCamera(5, kBackdrop);
        Canvas* canvas = h.AddCanvas();
        Node* header = Ui(canvas->node(), {0, 0}, {0, 320}, AnchorPreset::TopStretch);
        header->AddComponent<Image>()->SetColor(kHeader);
        title = Marquee(header, {0, 0}, 800, 72);
        title->SetText("All songs, newest first, with the hardest ones at the very end");
        Node* n = Ui(canvas->node(), {0, 0}, {0, 1600}, AnchorPreset::BottomStretch);
        // Fully transparent, so the camera's background shows wherever no bar is drawn.
        n->AddComponent<Image>()->SetColor({0, 0, 0, 0});
        list = n->AddComponent<ListView>();
        list->SetDataSource(&songs);
        list->ReloadData();
    }
    void TearDown() override { Templates::Unregister("Pictures/SongRow"); }
    // Does nothing unless the folder is set. A failed save is reported, but the assertion leaves
    // just this function and the test goes on.
    void Keep(const char* name) {
        if (const char* dir = std::getenv("TILES_SCREENSHOT_DIR")) {
            ASSERT_TRUE(SaveFramePng(h.window.device(), std::string(dir) + "/" + name));
        }
    }
};

TEST_F(ListPicture, AThousandRowsMidFlingWithRunningMarquees) {
    // Half a minute is not needed: thirty frames are enough for the title to start running, which
    // the checks below look for.
    for (int i = 0; i < 30; ++i) h.Frame();
    Keep("list-1-top.png");
    const float titleX = title->listText[0]->GetComponent<RectTransform>()->anchoredPosition.x;
    EXPECT_TRUE(title->shouldScroll);
    // A title that has run to the left lies below its padding.
    EXPECT_LT(titleX, title->padding);

    // A flick up: 400 pixels in 5 frames, then a few frames of coasting.
    h.window.Press(270, 850);
    h.Frame();
    // The finger goes up 80 pixels a frame, from 850 to 450. A frame after each move lets the list
    // see a steady drag and take its speed from it.
    for (int i = 1; i <= 5; ++i) {
        h.window.Move(270, 850 - 80.0f * i);
        h.Frame();
    }
    h.window.Release();
    for (int i = 0; i < 12; ++i) h.Frame();
    // Stops the test if the list has already slowed down, since the picture and checks that follow
    // are meant for a list in motion.
    ASSERT_GT(list->velocity(), 1000);
    Keep("list-2-fling.png");
    EXPECT_GT(list->scrollPosition(), 1000);
    // The list has passed more than 1,000 units of rows, yet at most 13 were ever built: rows that
    // leave the view are reused.
    EXPECT_LE(list->rowsCreated(), 13);

    // The header is not drawn over by rows running under it: the mask cuts them at the list's top.
    EXPECT_TRUE(Near(h.Pixel(8, 150), kHeader)) << Describe(h.Pixel(8, 150));
    // The rows' gutters show the backdrop.
    EXPECT_TRUE(Near(h.Pixel(3, 700), kBackdrop)) << Describe(h.Pixel(3, 700));

    // Enough frames for the fling to die out. The speed must reach exactly zero, not merely become
    // small.
    for (int i = 0; i < 300; ++i) h.Frame();
    EXPECT_EQ(list->velocity(), 0);
    Keep("list-3-rest.png");
}

}  // namespace
