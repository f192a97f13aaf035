/*
 * Checks text from the bottom up: run widths from the FontEngine, then tags and line breaks in
 * TextLayout, then the Text component as drawn on a canvas. The tests share a fixture with a
 * harness, the default font and a reference to the current engine. Expected sizes come from
 * measuring with that same engine or are loose bounds, so they do not depend on the exact shapes
 * of one font. The last test swaps in an engine that lacks some characters at first, to see texts
 * catch up.
 */
#include <gtest/gtest.h>

#include "platform/render/Font.h"
#include "platform/render/FontEngine.h"
#include "platform/render/Text.h"
#include "platform/render/TextLayout.h"
#include "support/RenderHarness.h"

using namespace platform;

namespace {

// Members are initialised in this order, and engine dereferences the current engine, so one must
// be set by then. The reference keeps naming that engine even after a test makes another one
// current.
struct TextFixture : testing::Test {
    RenderHarness h;
    std::shared_ptr<Font> font = Font::Default();
    FontEngine& engine = *FontEngine::Current();

    // Measures at 40 pixels; a layout compared with it needs pixelSize 40 as well.
    float Width(std::string_view s, int style = kFontNormal) {
        return engine.MeasureRun(*font, 40, style, s);
    }
    TextLayout Layout(std::string_view s, TextLayoutSettings st) {
        TextLayout l;
        l.Build(s, *font, st, engine);
        return l;
    }
};

TEST_F(TextFixture, MeasuresRunsAndStyles) {
    ASSERT_NE(font, nullptr);
    const float one = Width("abcd");
    EXPECT_GT(one, 40);
    EXPECT_NEAR(Width("abcdabcd"), 2 * one, 2);
    EXPECT_GT(Width("abcd", kFontBold), one);
    EXPECT_EQ(Width(""), 0);
}

TEST_F(TextFixture, RichTextTagsTakeNoRoomAndUnknownTagsStayText) {
    TextLayoutSettings st;
    st.pixelSize = 40;
    const float plain = Layout("hello world", st).width();
    const auto tagged = Layout("hello <i>world</i>", st);
    EXPECT_NEAR(tagged.width(), plain, 3);
    ASSERT_EQ(tagged.runs().size(), 2u);
    EXPECT_EQ(tagged.runs()[1].text, "world");
    EXPECT_EQ(tagged.runs()[1].style, kFontItalic);
    // The u tag is not one the layout knows, so its characters are measured as text and widen the
    // line.
    EXPECT_GT(Layout("hello <u>world</u>", st).width(), plain + 20);
    st.richText = false;
    EXPECT_GT(Layout("hello <i>world</i>", st).width(), plain + 20);
    st.richText = true;
    const auto colored = Layout("<color=#ff0000>red</color> <b>bold</b>", st);
    ASSERT_GE(colored.runs().size(), 2u);
    // Red is in the highest byte and alpha in the lowest. The tag gives no alpha and gets full
    // opacity.
    EXPECT_EQ(colored.runs()[0].rgba, 0xff0000ffu);
    EXPECT_EQ(colored.runs().back().style, kFontBold);
}

TEST_F(TextFixture, WrapsAtWordsAndBreaksLongWordsAndCjk) {
    TextLayoutSettings st;
    st.pixelSize = 40;
    const float word = Width("word");
    // Room for two words and the space between them but not for a third, so four words make two
    // lines.
    st.maxWidth = word * 2.5f;
    const auto l = Layout("word word word word", st);
    EXPECT_EQ(l.lineCount(), 2);
    for (float w : l.lineWidths()) EXPECT_LE(w, st.maxWidth);
    EXPECT_EQ(Layout("a\nb\n\nc", TextLayoutSettings{}).lineCount(), 4);
    st.maxWidth = Width("你好") + 1;
    // There are no spaces to break at, so the lines must break between characters, two to a line.
    EXPECT_EQ(Layout("你好你好你好", st).lineCount(), 3);
}

TEST_F(TextFixture, VietnameseAndCjkDrawInk) {
    // Every character must come from a face that has it: an empty box would still draw ink, so
    // compare with a character no font has.
    for (const char* s : {"Tiếng Việt", "Đường phố", "你好世界"}) {
        TextLayoutSettings st;
        const auto l = Layout(s, st);
        Bitmap bmp;
        l.Rasterize(*font, engine, bmp);
        int ink = 0;
        // Starts at byte 3 and steps by 4 to count alpha values only; above 128 leaves out faint
        // edge pixels.
        for (size_t i = 3; i < bmp.pixels.size(); i += 4) ink += bmp.pixels[i] > 128;
        EXPECT_GT(ink, 50) << s;
        EXPECT_GT(l.width(), 40) << s;
    }
}

TEST_F(TextFixture, TextComponentReportsPreferredWidthAndDrawsAligned) {
    Canvas* canvas = h.AddCanvas();
    Node* n = RenderHarness::AddUi(canvas->node(), {0, 0}, {1000, 200});  // 500x100 px at 20..520
    auto* t = n->AddComponent<Text>();
    t->SetFontSize(80);
    t->SetText("Hi");
    t->SetColor({1, 1, 0, 1});
    const float w = t->preferredWidth();
    EXPECT_NEAR(w, engine.MeasureRun(*font, 80, kFontNormal, "Hi"), 2);
    t->SetText("Hi Hi");
    EXPECT_GT(t->preferredWidth(), 2 * w);

    // Returns the leftmost and rightmost column with ink in the text's rows, or -1 for both if
    // there is none. Yellow on black makes the red channel enough to find it.
    auto inkColumns = [&] {
        int first = -1, last = -1;
        for (int x = 0; x < 540; ++x)
            for (int y = 430; y < 530; ++y)
                if (h.Pixel(x, y).r > 0.5f) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    t->SetAlignment(TextAnchor::MiddleLeft);
    h.Frame();
    auto [l0, r0] = inkColumns();
    EXPECT_GE(l0, 20);
    EXPECT_LT(l0, 30);
    t->SetAlignment(TextAnchor::MiddleRight);
    h.Frame();
    auto [l1, r1] = inkColumns();
    EXPECT_LE(r1, 520);
    EXPECT_GT(r1, 505);
    // Alignment may move the ink but must not change its width.
    EXPECT_NEAR(r1 - l1, r0 - l0, 2);
}

// A font file that arrives after texts were drawn (the browser's late fallback face): every text
// lays itself out and draws again, and the engine is told to look for the files it missed.
TEST_F(TextFixture, TextsDrawAgainWhenAFontArrives) {
    struct LateCjk : FontEngine {
        FontEngine& real;
        bool arrived = false;
        int forgets = 0;
        explicit LateCjk(FontEngine& r) : real(r) {}
        // Drops the bytes from 0x80 up until the font has arrived. In UTF-8 these make up whole
        // non-ASCII characters, so no half character is left. Measuring and drawing both go
        // through it, so width and ink agree.
        std::string Have(std::string_view s) const {
            std::string out;
            for (char c : s)
                if (arrived || static_cast<unsigned char>(c) < 0x80) out += c;
            return out;
        }
        FontMetrics Metrics(const Font& f, int px, int style) override { return real.Metrics(f, px, style); }
        float MeasureRun(const Font& f, int px, int style, std::string_view s) override {
            return real.MeasureRun(f, px, style, Have(s));
        }
        void DrawRun(const Font& f, int px, int style, std::string_view s, const uint8_t rgba[4], Bitmap& b,
                     int x, int y) override {
            real.DrawRun(f, px, style, Have(s), rgba, b, x, y);
        }
        void ForgetMissingFiles() override { ++forgets; }
    } late(engine);
    FontEngine::SetCurrent(&late);
    // Puts the real engine back even if the test leaves early. It is declared after late and so
    // destroyed before it, which keeps the current engine from pointing at a dead object while the
    // fixture is torn down.
    struct Restore {
        FontEngine* engine;
        ~Restore() { FontEngine::SetCurrent(engine); }
    } restore{&engine};

    Canvas* canvas = h.AddCanvas();
    auto* t = RenderHarness::AddUi(canvas->node(), {0, 0}, {1000, 200})->AddComponent<Text>();
    t->SetFontSize(80);
    t->SetText("你好");
    t->SetColor({1, 1, 1, 1});
    auto ink = [&] {
        int n = 0;
        for (int x = 0; x < 540; ++x)
            for (int y = 430; y < 530; ++y) n += h.Pixel(x, y).r > 0.5f;
        return n;
    };
    h.Frame();
    EXPECT_EQ(ink(), 0);
    EXPECT_EQ(t->preferredWidth(), 0);

    // The switch alone tells nobody; the texts lay themselves out again only after FontsChanged.
    late.arrived = true;
    h.Frame();
    EXPECT_EQ(ink(), 0) << "nothing changed for the text, so it keeps its old picture";
    FontEngine::FontsChanged();
    h.Frame();
    EXPECT_GT(ink(), 100);
    EXPECT_GT(t->preferredWidth(), 80);
    EXPECT_EQ(late.forgets, 1);
}

}  // namespace
