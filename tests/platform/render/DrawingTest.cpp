/*
 * Draws small scenes in software and compares single pixels with colours worked out by hand from
 * positions, sizes and the camera. The scene tests create a RenderHarness first, add a camera for
 * sprites or a canvas for UI, set up the components, call Frame and only then read pixels. Probes
 * often sit a few pixels to either side of an edge, so a shifted or wrongly sized shape changes a
 * colour. The last test leaves the scene out and drives SoftwareRenderDevice directly, to pin down
 * which state of the textures and the clip a draw uses.
 */
#include <gtest/gtest.h>

#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/RectMask.h"
#include "platform/render/SoftwareRenderDevice.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/storage/File.h"
#include "support/RenderHarness.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1},
    kWhite{1, 1, 1, 1};

// Properties without a parameter here, such as pivot, shape or sprite, are set through the
// returned renderer before the next Frame. With a parent, pos is in the parent's space, and the
// parent's scale and rotation act on the drawn size too.
SpriteRenderer* AddSprite(Vec3 pos, Vec2 size, Color color, int order = 0, Node* parent = nullptr) {
    Node* n = Node::Create("sprite", parent);
    n->localPosition = pos;
    auto* r = n->AddComponent<SpriteRenderer>();
    r->size = size;
    r->SetColor(color);
    r->sortingOrder = order;
    return r;
}

// Being a macro, it reports a failure at the line of the check and lets the caller stream more
// text behind it, as FillAmounts does with its sample position. The pixel is read again for the
// message only when the check fails.
#define EXPECT_PIXEL(h, x, y, color)          \
    EXPECT_TRUE(Near((h).Pixel(x, y), color)) \
        << "at (" << (x) << ", " << (y) << "): " << Describe((h).Pixel(x, y))

// 540x960 with half height 5: 96 pixels per world unit, origin at (270, 480).
TEST(Drawing, KnownSceneHasExpectedPixelsAndSurvivesPngRoundTrip) {
    RenderHarness h;
    h.AddCamera(5, {0.2f, 0.2f, 0.2f, 1});
    // It spans columns 174..366 and rows 384..576, so (175, 385) is just inside a corner and (170,
    // 480) just outside the left edge.
    AddSprite({0, 0, 0}, {2, 2}, kRed);  // 192 px square around the centre
    // x = -2 lands on column 270 - 2 * 96 = 78, where the tile is probed.
    auto* tile = AddSprite({-2, -4, 0}, {1, 2}, kBlack);
    tile->pivot = {0.5f, 0};  // stands on y = -4: screen rows 672..864
    // The centre lands at (270 + 192, 480 - 288) = (462, 192). Half of green plus half of the 0.2
    // background gives (0.1, 0.6, 0.1).
    AddSprite({2, 3, 0}, {1, 1}, kGreen.WithAlpha(0.5f));
    Canvas* canvas = h.AddCanvas();
    // Top-right corner, 200x100 canvas units = 100x50 pixels.
    Node* ui = RenderHarness::AddUi(canvas->node(), {0, 0}, {200, 100}, AnchorPreset::TopRight);
    ui->AddComponent<Image>()->SetColor(kBlue);
    h.Frame();

    EXPECT_PIXEL(h, 270, 480, kRed);
    EXPECT_PIXEL(h, 175, 385, kRed);
    EXPECT_PIXEL(h, 170, 480, Color(0.2f, 0.2f, 0.2f));
    EXPECT_PIXEL(h, 78, 860, kBlack);
    EXPECT_PIXEL(h, 78, 676, kBlack);
    EXPECT_PIXEL(h, 78, 668, Color(0.2f, 0.2f, 0.2f));   // above the tile's top
    EXPECT_PIXEL(h, 78, 868, Color(0.2f, 0.2f, 0.2f));   // below its bottom (the pivot row)
    EXPECT_PIXEL(h, 462, 192, Color(0.1f, 0.6f, 0.1f));  // half green over grey
    // The image covers columns 440..540 and rows 0..50, so column 445 is inside and 435 is
    // outside.
    EXPECT_PIXEL(h, 535, 5, kBlue);
    EXPECT_PIXEL(h, 445, 45, kBlue);
    EXPECT_PIXEL(h, 435, 45, Color(0.2f, 0.2f, 0.2f));

    TempDir dir;
    ASSERT_TRUE(SaveFramePng(h.window.device(), dir / "frame.png").ok());
    auto bytes = File::ReadAll(dir / "frame.png");
    // ASSERT rather than EXPECT: the dereference below needs a value, so the test has to stop here
    // if reading failed.
    ASSERT_TRUE(bytes.ok());
    auto decoded = ImageCodec::Current()->Decode(*bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 540);
    EXPECT_EQ(decoded->height, 960);
    // PNG is lossless, so the decoded pixels must equal the device's frame byte for byte.
    EXPECT_EQ(decoded->pixels, h.window.device().frame().pixels);
}

TEST(Drawing, SortingOrderThenSceneOrderDecideWhatIsOnTop) {
    RenderHarness h;
    h.AddCamera();
    // Created first, yet it must cover the green one, because order 5 beats order 1 before scene
    // order is looked at.
    AddSprite({0, 0, 0}, {2, 2}, kRed, 5);
    AddSprite({0, 0, 0}, {2, 2}, kGreen, 1);  // later in the scene but lower order: below
    AddSprite({2, 0, 0}, {1, 1}, kRed, 0);
    AddSprite({2, 0, 0}, {1, 1}, kBlue, 0);  // same order: the later one wins
    h.Frame();
    EXPECT_PIXEL(h, 270, 480, kRed);
    // x = 2 is 192 pixels right of the centre column.
    EXPECT_PIXEL(h, 270 + 192, 480, kBlue);
}

TEST(Drawing, RotationScaleAndParentsComposeIntoTheDrawnQuad) {
    RenderHarness h;
    h.AddCamera();
    // The bar sits at its parent's origin, so the parent's x = 1 alone moves it to column 270 + 96
    // = 366.
    Node* parent = Node::Create("parent");
    parent->localPosition = {1, 0, 0};
    parent->localScale = {2, 2, 1};
    auto* bar = AddSprite({0, 0, 0}, {2, 0.2f}, kWhite, 0, parent);  // 4 x 0.4 after scale
    // The angle is in degrees. The length of 4 units now reaches 192 pixels up and down, so 170 is
    // inside; the width of 0.4 reaches about 19 pixels sideways, so 60 is outside.
    bar->node()->localRotation = 90;                                 // now standing up
    h.Frame();
    const int cx = 270 + 96;
    EXPECT_PIXEL(h, cx, 480 - 170, kWhite);  // 1.77 units up
    EXPECT_PIXEL(h, cx, 480 + 170, kWhite);
    EXPECT_PIXEL(h, cx + 60, 480, kBlack);  // the bar is thin sideways
}

// One fill setting with points that must or must not be drawn. The meaning of origin depends on
// method: the kOrigin constants go with the straight fills, the kRadial ones with Radial360. The
// name also becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<std::pair<Vec2, bool>> samples;  // in the image's 0..1 space (y down), filled?
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FillCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillAmounts : public testing::TestWithParam<FillCase> {};

TEST_P(FillAmounts, ShowTheExpectedPart) {
    const FillCase& c = GetParam();
    RenderHarness h;
    Canvas* canvas = h.AddCanvas();
    // 800x800 canvas units at scale 0.5: a 400 px square at (70, 280).
    Node* n = RenderHarness::AddUi(canvas->node(), {0, 0}, {800, 800});
    auto* img = n->AddComponent<Image>();
    img->SetColor(kWhite);
    img->type = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    h.Frame();
    for (const auto& [p, filled] : c.samples) {
        // Maps a sample to the screen: (0.75, 0.25) becomes pixel (70 + 300, 280 + 100) = (370,
        // 380).
        const int x = 70 + static_cast<int>(p.x * 400), y = 280 + static_cast<int>(p.y * 400);
        EXPECT_PIXEL(h, x, y, filled ? kWhite : kBlack) << " sample (" << p.x << ", " << p.y << ")";
    }
}

using FM = Image::FillMethod;
INSTANTIATE_TEST_SUITE_P(
    Methods, FillAmounts,
    testing::Values(FillCase{"left_half",
                             FM::Horizontal,
                             Image::kOriginLeft,
                             true,
                             0.5f,
                             {{{0.1f, 0.5f}, true}, {{0.45f, 0.5f}, true}, {{0.55f, 0.5f}, false}}},
                    FillCase{"right_quarter",
                             FM::Horizontal,
                             Image::kOriginRight,
                             true,
                             0.25f,
                             {{{0.9f, 0.5f}, true}, {{0.7f, 0.5f}, false}}},
                    FillCase{"bottom_third",
                             FM::Vertical,
                             Image::kOriginBottom,
                             true,
                             0.3f,
                             {{{0.5f, 0.9f}, true}, {{0.5f, 0.6f}, false}}},
                    FillCase{"top_half",
                             FM::Vertical,
                             Image::kOriginTop,
                             true,
                             0.5f,
                             {{{0.5f, 0.1f}, true}, {{0.5f, 0.6f}, false}}},
                    FillCase{"empty", FM::Horizontal, Image::kOriginLeft, true, 0, {{{0.05f, 0.5f}, false}}},
                    // Radial from the top, clockwise a quarter: the top-right quadrant only.
                    FillCase{"radial_top_cw",
                             FM::Radial360,
                             Image::kRadialTop,
                             true,
                             0.25f,
                             {{{0.75f, 0.25f}, true}, {{0.25f, 0.25f}, false}, {{0.75f, 0.75f}, false}}},
                    FillCase{"radial_top_ccw",
                             FM::Radial360,
                             Image::kRadialTop,
                             false,
                             0.25f,
                             {{{0.25f, 0.25f}, true}, {{0.75f, 0.25f}, false}}},
                    // Three quarters from the bottom, clockwise: all but the bottom-right quadrant.
                    FillCase{"radial_bottom_3q",
                             FM::Radial360,
                             Image::kRadialBottom,
                             true,
                             0.75f,
                             {{{0.25f, 0.75f}, true},
                              {{0.25f, 0.25f}, true},
                              {{0.75f, 0.25f}, true},
                              {{0.75f, 0.75f}, false}}},
                    FillCase{"full",
                             FM::Radial360,
                             Image::kRadialBottom,
                             true,
                             1,
                             {{{0.05f, 0.05f}, true}, {{0.95f, 0.95f}, true}}}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

// The alphas of nested groups multiply: white times 0.5 * 0.5 over black gives 0.25. If only the
// nearest group counted, the pixel would be 0.5.
TEST(Drawing, CanvasGroupAlphaMultipliesIntoChildren) {
    RenderHarness h;
    Canvas* canvas = h.AddCanvas();
    Node* group = RenderHarness::AddUi(canvas->node(), {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Node* inner = RenderHarness::AddUi(group, {0, 0}, {0, 0}, AnchorPreset::StretchAll);
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Node* img = RenderHarness::AddUi(inner, {0, 0}, {400, 400});
    img->AddComponent<Image>()->SetColor(kWhite);
    h.Frame();
    EXPECT_PIXEL(h, 270, 480, Color(0.25f, 0.25f, 0.25f));
}

TEST(Drawing, RectMaskClipsChildrenToItsRectangle) {
    RenderHarness h;
    Canvas* canvas = h.AddCanvas();
    Node* viewport = RenderHarness::AddUi(canvas->node(), {0, 0}, {400, 400});  // 200 px: 170..370
    viewport->AddComponent<RectMask>();
    // Scrolled 150 units up, the content covers rows 155..655, while the viewport covers 380..580.
    // Rows 370 and 590 therefore lie inside the content, and only the mask can keep them black.
    Node* content = RenderHarness::AddUi(viewport, {0, 150}, {400, 1000});  // scrolled, taller
    content->AddComponent<Image>()->SetColor(kGreen);
    h.Frame();
    EXPECT_PIXEL(h, 270, 480, kGreen);
    EXPECT_PIXEL(h, 270, 385, kGreen);
    EXPECT_PIXEL(h, 270, 370, kBlack);  // above the viewport
    EXPECT_PIXEL(h, 270, 590, kBlack);  // below it
}

TEST(Drawing, TexturedSpriteIsTintedAndRoundedCornersAreCut) {
    RenderHarness h;
    h.AddCamera();
    // Two texels stretched over 192 pixels: the left one covers columns 174..270, the right one
    // 270..366. The probes at 60 pixels from the middle stay well clear of the seam between them.
    Bitmap checker(2, 1);
    uint8_t* p = checker.At(0, 0);
    p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 255;  // white, then transparent
    auto sprite = Sprite::FromBitmap(checker);
    auto* r = AddSprite({0, 0, 0}, {2, 1}, Color(1, 0.5f, 0, 1));
    r->sprite = sprite;
    auto* rounded = AddSprite({0, 3, 0}, {2, 2}, kWhite);
    rounded->shape = SpriteRenderer::Shape::RoundedRectangle;
    // Half a unit is 48 pixels. The probe at (176, 98) is 46 pixels out from the corner circle's
    // centre on both axes, about 65 in a straight line, so it falls outside the arc.
    rounded->cornerRadius = 0.5f;
    h.Frame();
    EXPECT_PIXEL(h, 270 - 60, 480, Color(1, 0.5f, 0));  // tinted white half
    EXPECT_PIXEL(h, 270 + 60, 480, kBlack);             // transparent half
    EXPECT_PIXEL(h, 270 - 94, 192 - 94, kBlack);        // the corner is cut away
    EXPECT_PIXEL(h, 270, 192 - 94, kWhite);             // the edge between corners is not
}

}  // namespace

#include "platform/render/Fade.h"

namespace {
TEST(Drawing, FadesChangeWhatIsDrawnAndDieWithTheirComponent) {
    RenderHarness h;
    h.AddCamera();
    auto* r = AddSprite({0, 0, 0}, {2, 2}, kWhite);
    Canvas* canvas = h.AddCanvas();
    Node* panel = RenderHarness::AddUi(canvas->node(), {0, 0}, {200, 200}, AnchorPreset::TopLeft);
    panel->AddComponent<Image>();
    auto* group = panel->AddComponent<CanvasGroup>();
    // Linear easing makes the halfway value predictable: 0.25 s of 0.5 s takes alpha from 1 to
    // about 0.5. The tolerance below leaves room for time advancing in whole frames.
    Tween::Fade(r, 0.0f, 0.5f).SetEase(Ease::Linear);
    Tween::Fade(group, 0.5f, 0.5f);
    h.engine.RunSeconds(0.25f);
    EXPECT_NEAR(r->alpha(), 0.5f, 0.02f);
    h.engine.RunSeconds(0.3f);
    // 0.55 s have passed, so the fade is over and must have landed on its end value exactly, not
    // near it.
    EXPECT_EQ(r->alpha(), 0.0f);
    EXPECT_PIXEL(h, 270, 480, kBlack);
    EXPECT_PIXEL(h, 20, 20, Color(0.5f, 0.5f, 0.5f));
    // One second long, so it would still be running 0.1 s later if destroying the renderer did not
    // end it.
    Tween::Fade(r, 1.0f, 1.0f);
    Destroy(r);
    h.engine.RunSeconds(0.1f);  // the tween went with the renderer, no touch of freed memory
    // r is only a key here; its object is gone and must not be dereferenced.
    EXPECT_FALSE(Tween::IsTweening(r));
}
}  // namespace

// The "Arc" material draws the pie of "_Arc2" degrees, clockwise from the top.
TEST(Drawing, ArcMaterialDrawsItsDegreesClockwiseFromTheTop) {
    RenderHarness h;
    h.AddCamera(5, kBlack);
    SpriteRenderer* arc = AddSprite({0, 0, 0}, {2, 2}, kRed);
    arc->sharedMaterial = std::make_shared<Material>(Material::kArcShader);
    struct Case {
        float degrees;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    // The probes lie on the quadrant diagonals, at 45, 135, 225 and 315 degrees, about 68 pixels
    // from the centre and so within the radius of 96. 300 degrees passes 225 but not 315, which
    // leaves only the top left empty.
    for (const Case c : {Case{0, false, false, false, false}, Case{90, true, false, false, false},
                         Case{180, true, true, false, false}, Case{300, true, true, true, false},
                         Case{360, true, true, true, true}}) {
        SCOPED_TRACE(c.degrees);
        // Changes the material already on the sprite; the next Frame has to pick up the new value
        // without the material being assigned again.
        arc->sharedMaterial->SetFloat("_Arc2", c.degrees);
        h.Frame();
        EXPECT_PIXEL(h, 318, 432, c.topRight ? kRed : kBlack);
        EXPECT_PIXEL(h, 318, 528, c.bottomRight ? kRed : kBlack);
        EXPECT_PIXEL(h, 222, 528, c.bottomLeft ? kRed : kBlack);
        EXPECT_PIXEL(h, 222, 432, c.topLeft ? kRed : kBlack);
    }
}

// The device rasterises a frame only when its pixels are read: what was drawn must come out as it
// stood at the draw, whatever happened to its textures and clip since.
TEST(Drawing, AFrameReadLateShowsWhatWasDrawnWhenItWasDrawn) {
    using platform::Bitmap;
    platform::SoftwareRenderDevice device(4, 1);
    const auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        Bitmap bitmap(1, 1);
        uint8_t* p = bitmap.At(0, 0);
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        return bitmap;
    };
    // Sets only position, texture and colour and leaves the rest of Quad at its defaults, so that
    // a quad covers the single pixel at column x. The white tint lets the texture's own red value
    // through.
    const auto quadAt = [](int x, platform::TextureHandle texture) {
        platform::Quad q;
        q.transform = platform::Affine2::Translate(static_cast<float>(x), 0);
        q.texture = texture;
        q.color = {1, 1, 1, 1};
        return q;
    };
    // Reads the first byte of the pixel, its red channel, which is enough to tell the textures
    // apart.
    const auto red = [](const Bitmap& f, int x) { return static_cast<int>(f.At(x, 0)[0]); };

    const platform::TextureHandle changed = device.CreateTexture(solid(200, 0, 0));
    const platform::TextureHandle freed = device.CreateTexture(solid(100, 0, 0));
    device.BeginFrame({0, 0, 0, 1});
    device.Draw(quadAt(0, changed));
    device.Draw(quadAt(1, freed));
    // Read half-way: the first two quads are there, then drawing goes on on top.
    EXPECT_EQ(red(device.frame(), 1), 100);
    // The clip covers columns 0 to 2. Texture 0 draws plain white, so column 2 becomes 255 and
    // column 3 keeps the clear colour.
    device.SetClip(platform::IntRect{0, 0, 3, 1});
    device.Draw(quadAt(2, 0));
    device.Draw(quadAt(3, 0));  // outside the clip
    device.SetClip(std::nullopt);
    device.EndFrame();
    device.UpdateTexture(changed, solid(50, 0, 0));
    device.DestroyTexture(freed);
    const platform::TextureHandle reused = device.CreateTexture(solid(10, 0, 0));
    // The handle is recycled, so the number used by the earlier draw now names a texture with red
    // 10. Column 1 must still read 100.
    EXPECT_EQ(reused, freed);

    Bitmap out;
    ASSERT_TRUE(device.ReadPixels(out));
    EXPECT_EQ(red(out, 0), 200);
    EXPECT_EQ(red(out, 1), 100);
    EXPECT_EQ(red(out, 2), 255);
    EXPECT_EQ(red(out, 3), 0);

    // The next frame draws with the textures as they are now.
    device.BeginFrame({0, 0, 0, 1});
    // The same handles as before now give 50 and 10, which shows that the older contents were kept
    // for the finished frame only.
    device.Draw(quadAt(0, changed));
    device.Draw(quadAt(1, reused));
    device.EndFrame();
    EXPECT_EQ(red(device.frame(), 0), 50);
    EXPECT_EQ(red(device.frame(), 1), 10);
}
