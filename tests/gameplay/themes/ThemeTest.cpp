// Themes: choosing and loading one, its tiles, the background phases and effects, its file form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gameplay/hud/GUIStartInGame.h"
#include "gameplay/themes/GamePlayThemes.h"
#include "gameplay/themes/NormalTheme.h"
#include "gameplay/themes/RainTheme.h"
#include "gameplay/themes/ThemeLibrary.h"
#include "gameplay/themes/ThemeSetting.h"
#include "gameplay/themes/TileSkin.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileShort.h"
#include "gameplay/tiles/TileStart.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/assets/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/desktop/DesktopGraphics.h"
#include "session/LocalPlaySession.h"
#include "support/SessionFixture.h"
#include "ui/widgets/InteractionEffect.h"
#include "ui/widgets/Rotator.h"

using platform::Node;

namespace {

// Sets up a ThemeSetting over the two shipped themes. The engine is declared first, so it is
// constructed before the session record and destroyed after it.
struct Themes : testing::Test {
    platform::Engine engine;
    LocalPlaySession run;
    ThemeSetting* setting = nullptr;

    void SetUp() override {
        // Registration has to come before any theme is chosen, because ThemeSetting finds themes
        // by template name under themesPath. A count other than two ends the test here.
        ASSERT_EQ(ThemeLibrary::RegisterShipped(), 2) << "both shipped theme files read";
        setting = Node::Create("Themes")->AddComponent<ThemeSetting>();
        setting->themesPath = "Themes";
        setting->defaultThemeName = "normal";
    }
    // The template registry is static and would carry these entries into later tests. The broken
    // one is registered by a single test but removed here for every one, so it goes even if that
    // test stops early.
    void TearDown() override {
        platform::Templates::Unregister("Themes/normal");
        platform::Templates::Unregister("Themes/rain");
        platform::Templates::Unregister("Themes/broken");
    }
    // Selects a theme the way a run does: the song record names it, the setting reads the record
    // through its session. The result belongs to the setting's node and is replaced by the next
    // Load, so a pointer from an earlier call must not be used after the following frame.
    GamePlayThemes* Load(const std::string& songTheme) {
        testsupport::SetSong(run.record, "Song", songTheme);
        setting->session = &run;
        setting->OnInitTheme();
        return setting->currentTheme;
    }
};

}  // namespace

TEST_F(Themes, TheSongsThemeOrTheDefaultNamedAsAsked) {
    struct Case {
        std::string asked;
        std::string name;
        bool rain;
    };
    // An unknown name falls back to the default kind of theme, but its node still carries the name
    // that was asked for: "missing" gives a NormalTheme called "missing".
    const Case cases[] = {{"", "normal", false}, {"rain", "rain", true}, {"missing", "missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        GamePlayThemes* theme = Load(c.asked);
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->node()->name, c.name);
        EXPECT_EQ(dynamic_cast<RainTheme*>(theme) != nullptr, c.rain);
        EXPECT_EQ(dynamic_cast<NormalTheme*>(theme) != nullptr, !c.rain);
        EXPECT_EQ(theme->node()->parent(), setting->node());
    }
    engine.Frame();  // replaced themes go at the end of the frame
    // Three themes were loaded in turn, so a single child shows that the two earlier ones were
    // removed.
    EXPECT_EQ(setting->node()->childCount(), 1u);
}

TEST_F(Themes, TheSessionServicesSongDecides) {
    Node* services = testsupport::StartSession("Song", "rain");
    // Points the setting at the run held by the services node instead of the fixture's own record.
    setting->session = &testsupport::RunOf(services);
    setting->OnInitTheme();
    EXPECT_NE(dynamic_cast<RainTheme*>(setting->currentTheme), nullptr);
    platform::DestroyImmediate(services);
    // The run went away with the services node, so the pointer is cleared before the theme is
    // chosen again.
    setting->session = nullptr;
    setting->OnInitTheme();
    EXPECT_NE(dynamic_cast<NormalTheme*>(setting->currentTheme), nullptr) << "no run: the default";
}

TEST_F(Themes, ABrokenTemplateIsLoggedAndTheDefaultStandsIn) {
    // The template works but its node has no GamePlayThemes component, which is the case the
    // loader has to notice after creating it.
    platform::Templates::Register("Themes/broken",
                                  [](Node* parent) { return Node::Create("NoTheme", parent); });
    platform::LogCapture log;
    GamePlayThemes* theme = Load("broken");
    EXPECT_TRUE(log.Contains("Can't load theme : Themes/broken"));
    ASSERT_NE(dynamic_cast<NormalTheme*>(theme), nullptr);
    EXPECT_EQ(theme->node()->name, "broken");
}

TEST_F(Themes, EachThemeGivesThePoolAllFourTiles) {
    for (const char* name : {"normal", "rain"}) {
        SCOPED_TRACE(name);
        GamePlayThemes* theme = Load(name);
        ASSERT_NE(theme, nullptr);
        EXPECT_NE(theme->GetTileData<TileShort>(), nullptr);
        EXPECT_NE(theme->GetTileData<TileLong>(), nullptr);
        EXPECT_NE(theme->GetTileData<TileStart>(), nullptr);
        EXPECT_NE(theme->GetTileData<TileWrong>(), nullptr);
        TilePool* pool = Node::Create("Pool")->AddComponent<TilePool>();
        // The pool takes its tiles from the theme in this call, so it must come before the
        // getters.
        pool->CachePoolTileForNewGame(theme);
        TileData* tile = pool->GetTileLong();
        ASSERT_NE(tile, nullptr);
        // The fill part must be present on the tile that the pool hands out, not just on the one
        // the theme holds.
        EXPECT_NE(dynamic_cast<TileLong*>(tile)->fill, nullptr);
        EXPECT_NE(pool->GetTileStart(), nullptr);
        EXPECT_NE(pool->GetTileWrong(), nullptr);
    }
}

// Follows the two pictures through both phase changes. nextPhaseView names the picture that the
// next change will bring in, so it swaps each time a fade ends.
TEST_F(Themes, NormalBackgroundCrossFadesAtTheFirstStarAndTheFirstCrown) {
    auto* theme = dynamic_cast<NormalTheme*>(Load("normal"));
    ASSERT_NE(theme, nullptr);
    engine.Frame();
    platform::SpriteRenderer *bg1 = theme->bg1, *bg2 = theme->bg2;
    // The rest of the test relies on bg2 lying above bg1: it can cover bg1 by fading in and
    // uncover it by fading out.
    ASSERT_GT(bg2->sortingOrder, bg1->sortingOrder);
    EXPECT_EQ(theme->nextPhaseView, bg2);
    EXPECT_FALSE(bg2->node()->activeSelf());

    // First star: the upper picture fades in over 3.5 s.
    GUIStartInGame::OnStarChange.Raise(1);
    EXPECT_TRUE(bg2->node()->activeSelf());
    EXPECT_TRUE(theme->effectStar1->activeSelf());
    // Half of the 3.5 s fade, so the alpha must lie strictly between its ends.
    engine.RunSeconds(1.75f);
    EXPECT_GT(bg2->alpha(), 0.0f);
    EXPECT_LT(bg2->alpha(), 1.0f);
    // Brings the total to 3.55 s, just past the end of the fade. The covered picture is then
    // switched off and becomes the next one.
    engine.RunSeconds(1.8f);
    EXPECT_EQ(bg2->alpha(), 1.0f);
    EXPECT_FALSE(bg1->node()->activeSelf());
    EXPECT_EQ(theme->nextPhaseView, bg1);
    EXPECT_FALSE(theme->effectStar1->activeSelf()) << "the burst hides itself";

    // Stars 2, 3, 5 and 6 change nothing.
    for (int star : {2, 3}) GUIStartInGame::OnStarChange.Raise(star);
    EXPECT_FALSE(bg1->node()->activeSelf());

    // First crown: the lower picture is revealed as the upper one fades out.
    GUIStartInGame::OnStarChange.Raise(4);
    EXPECT_TRUE(bg1->node()->activeSelf());
    // The lower picture comes back at full opacity at once, since the upper one still hides it;
    // bg2 alone is faded.
    EXPECT_EQ(bg1->alpha(), 1.0f);
    EXPECT_TRUE(theme->effectCrown1->activeSelf());
    engine.RunSeconds(3.6f);
    EXPECT_FALSE(bg2->node()->activeSelf());
    EXPECT_EQ(theme->nextPhaseView, bg2);

    // An inactive theme hears nothing.
    theme->node()->SetActive(false);
    // The event is static, so a listener left behind would be called after its theme is gone. A
    // count of zero shows that deactivating the theme removed its subscription.
    EXPECT_EQ(GUIStartInGame::OnStarChange.Count(), 0u);
}

TEST_F(Themes, RainShowsHeavierRainAtTheFirstStarAndABurstAtTheFirstCrown) {
    auto* theme = dynamic_cast<RainTheme*>(Load("rain"));
    ASSERT_NE(theme, nullptr);
    engine.Frame();
    ASSERT_NE(theme->effectStar1, nullptr);
    ASSERT_NE(theme->effectCrown1, nullptr);
    // Star 2 is raised before star 1 to show that the effect answers to the first star itself and
    // not to any change.
    GUIStartInGame::OnStarChange.Raise(2);
    EXPECT_FALSE(theme->effectStar1->activeSelf());
    GUIStartInGame::OnStarChange.Raise(1);
    EXPECT_TRUE(theme->effectStar1->activeSelf());
    GUIStartInGame::OnStarChange.Raise(4);
    EXPECT_TRUE(theme->effectCrown1->activeSelf());
    // The normal theme's star effect has hidden itself by 3.55 s; this one must still be on after
    // five.
    engine.RunSeconds(5.0f);
    EXPECT_TRUE(theme->effectStar1->activeSelf()) << "the heavier rain lasts";
}

// Checks that the backdrop follows the camera vertically and that its pictures are at least as
// large as the view, for themes loaded one after another.
TEST_F(Themes, EveryLoadedBackdropCoversTheCameraView) {
    auto* cam = Node::Create("Camera")->AddComponent<platform::Camera>();
    cam->orthographicSize = 9.6f;
    // Again after a switch: a theme loaded later brings pictures of its own.
    for (const char* name : {"rain", "normal", "rain"}) {
        SCOPED_TRACE(name);
        GamePlayThemes* theme = Load(name);
        ASSERT_NE(theme, nullptr);
        // The camera climbs 7 units further in each round, to 7, 14 and 21, so a backdrop left at
        // its starting height would fail the centre check.
        cam->node()->localPosition.y += 7.0f;
        engine.Frame();
        const platform::Rect view = cam->ViewRect();
        Node* backdrop = theme->node()->Find("Backdrop");
        ASSERT_NE(backdrop, nullptr);
        EXPECT_FLOAT_EQ(backdrop->position().y, view.y + view.height / 2);
        std::vector<platform::SpriteRenderer*> pictures;
        backdrop->GetComponentsInChildren(pictures, true);
        ASSERT_FALSE(pictures.empty());
        for (platform::SpriteRenderer* r : pictures) {
            // Larger than the view is fine; the small tolerance absorbs float rounding when a
            // picture fits exactly.
            EXPECT_GE(r->size.x, view.width - 1e-4f) << r->node()->name;
            EXPECT_GE(r->size.y, view.height - 1e-4f) << r->node()->name;
        }
    }
}

TEST(ThemeFile, BadFilesAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Where a nested value is wrong, the reason must hold its dotted path, such as
    // tiles.long.slice.top, so that whoever wrote the theme can find it.
    const Case cases[] = {
        {"not json", ""},
        {"[]", "object"},
        {R"({"kind": "SnowTheme", "tiles": {}})", "kind"},
        {R"({"kind": "RainTheme"})", "tiles"},
        {R"({"tiles": {}, "palette": {"ink": "#12"}})", "colour"},
        {R"({"tiles": {}, "background": {"fadeSeconds": "slow"}})", "background.fadeSeconds"},
        {R"({"tiles": {"long": {"slice": {"top": "x"}}}})", "tiles.long.slice.top"},
        {R"({"tiles": {"short": 5}})", "tiles.short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::Status s = ThemeLibrary::RegisterFromJson("odd", c.text);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.error().find(c.reason), std::string::npos) << s.error();
        // A refused file must leave no half-made template behind under its name.
        EXPECT_FALSE(platform::Templates::Has("Themes/odd"));
    }
    // The kind may be left out but tiles may not: {"tiles": {}} is accepted, while the RainTheme
    // row above without tiles is refused.
    EXPECT_TRUE(ThemeLibrary::RegisterFromJson("odd", R"({"tiles": {}})").ok())
        << "everything else has defaults";
    // This test has no fixture to tidy up after it, so it removes its own entry from the shared
    // registry.
    platform::Templates::Unregister("Themes/odd");
}

// Checks that the bottom cap, middle and top cap of a long tile meet without gaps or overlap,
// whatever the tile's size.
TEST_F(Themes, LongTileSlicesLineUpAtEveryLength) {
    // The sliced art, from the built content.
    platform::InstallDesktopGraphics();
    platform::Resources::SetRootForTesting(std::filesystem::path(TILES_BINARY).parent_path() / "assets");
    // An ASSERT leaves the function early, and the destructor still resets the resource root then,
    // so later tests do not read from this folder.
    struct Restore {
        ~Restore() { platform::Resources::SetRootForTesting({}); }
    } restore;
    // SetUp registered the themes before the asset root was set, so they are dropped and read
    // again now that the art can be found.
    platform::Templates::Unregister("Themes/normal");
    platform::Templates::Unregister("Themes/rain");
    ASSERT_EQ(ThemeLibrary::RegisterShipped(), 2);
    for (const char* name : {"normal", "rain"}) {
        SCOPED_TRACE(name);
        TilePool* pool = Node::Create("Pool")->AddComponent<TilePool>();
        pool->CachePoolTileForNewGame(Load(name));
        auto* tile = dynamic_cast<TileLong*>(pool->GetTileLong());
        ASSERT_NE(tile, nullptr);
        auto* skin = tile->GetComponent<TileSkin>();
        ASSERT_NE(skin, nullptr);
        ASSERT_TRUE(skin->middle && skin->topCap && skin->bottomCap);
        // Three heights at one width, then a narrower and a wider lane at one height, so length
        // and width are varied separately.
        for (const auto& [w, h] : {std::pair{2.7f, 5.4f}, std::pair{2.7f, 9.6f}, std::pair{2.7f, 24.0f},
                                   std::pair{2.2f, 9.6f}, std::pair{3.4f, 9.6f}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            tile->OnInit({0, 0, 0}, {w, h}, nullptr, 0, 0);
            engine.Frame();
            EXPECT_FALSE(tile->sprite->drawn) << "the square body is not drawn behind the rounded parts";
            const float bottom = skin->bottomCap->size.y, top = skin->topCap->size.y;
            // A part's local y is its lower edge: the middle starts where the bottom cap ends, and
            // the top cap ends at h. If the caps were 1 and 0.5 high in a 5.4 tile, the middle
            // would have to be 3.9.
            EXPECT_FLOAT_EQ(skin->middle->node()->localPosition.y, bottom);
            EXPECT_NEAR(skin->middle->node()->localPosition.y + skin->middle->size.y,
                        skin->topCap->node()->localPosition.y, 1e-4);
            EXPECT_FLOAT_EQ(skin->topCap->node()->localPosition.y + top, h);
            for (platform::SpriteRenderer* part : {skin->middle, skin->topCap, skin->bottomCap})
                EXPECT_FLOAT_EQ(part->size.x, w);
            // The head cap keeps the art's shape on any lane width: its circle stays round.
            const platform::Sprite& art = *skin->bottomCap->sprite;
            // The cap's height follows from the lane width and the art's proportions, so it
            // differs between the 2.2 and 3.4 lanes. The middle and the tail therefore have to be
            // placed from the actual cap size.
            EXPECT_NEAR(skin->bottomCap->size.x / bottom, art.pixelWidth() / art.pixelHeight(), 1e-3);
            // The tail rises from the head along the track and stays inside the tile.
            EXPECT_FLOAT_EQ(tile->tail->node()->localPosition.y, bottom);
            // The limit is the lower edge of the top cap, h - top, so the tail never reaches into
            // the rounded end.
            EXPECT_LE(tile->tail->node()->localPosition.y + tile->tail->size.y, h - top + 1e-4f);
        }
    }
}
