/*
 * Turns a theme's JSON text into a registered template that builds the theme's node tree on
 * demand. Parse fills a ThemeDescription from the file structs, RegisterFromJson wraps it in a
 * shared ThemeArt, and the registered builder hands that to BuildTheme. Tile pictures are loaded
 * when the first tile is built, not at registration, and the tiles' own builders capture the same
 * ThemeArt, so they share its sprites. Tiles whose picture is not found are drawn as plain shapes.
 * A text that cannot be parsed registers nothing and leaves an existing template alone.
 */
#include "gameplay/themes/ThemeLibrary.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "content/Localization.h"
#include "gameplay/themes/CameraBackdrop.h"
#include "gameplay/themes/DefaultTheme.h"
#include "gameplay/themes/EffectBurst.h"
#include "gameplay/themes/NormalTheme.h"
#include "gameplay/themes/RainDrops.h"
#include "gameplay/themes/RainTheme.h"
#include "gameplay/themes/TileParts.h"
#include "gameplay/themes/TileSkin.h"
#include "gameplay/tiles/TileLabel.h"
#include "gameplay/tiles/TileLong.h"
#include "gameplay/tiles/TileShort.h"
#include "gameplay/tiles/TileStart.h"
#include "gameplay/tiles/TileWrong.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/serial/Fields.h"
#include "platform/serial/Json.h"

using platform::Color;
using platform::Node;
using platform::Sprite;
using platform::SpriteRenderer;

namespace ThemeLibrary {
namespace {

// Bodies and slices sit at 10, wrong marks one below at 9, a long tile's tail at 11 and its fill
// at 12.
constexpr int kTileOrder = 10;
constexpr int kBackOrder = -10;  // backgrounds, then overlays and effects above them, all below tiles
// World units. Must match the height TileParts::Body gives a tile, since the cap heights are
// worked out from it.
constexpr float kTileLength = 4.8f;
// A background whose picture is not installed draws nothing: plain dark tiles need the screen's
// light clear colour behind them.
constexpr Color kNoPicture = Color::clear();

struct Slice {
    float top = 0, bottom = 0;  // pixels
};

// Everything a theme file says, with paths as resource paths (no extension).
struct ThemeDescription {
    std::string name;
    // "NormalTheme" or "RainTheme"; Parse refuses others, so BuildTheme can treat whatever is not
    // rain as normal.
    std::string kind;
    Color ink = Color::FromRgba8(0x151929ff);
    Color accent = Color::FromRgba8(0x7c5cffff);
    Color accent2 = Color::FromRgba8(0x2ee6d6ff);
    Color wrong = Color::FromRgba8(0xff3b5cff);
    std::string shortTile, longTile, startTile, wrongTile, tappedTile;
    // How much of the long picture's top and bottom is kept as caps; Load clamps both to the
    // picture.
    Slice longSlice;
    std::string background, star1, crown1;
    // Used by the normal theme only, like star1 and crown1 above.
    float fadeSeconds = 3.5f;
    struct Overlay {
        std::string image;
        float opacity = 1;
    };
    // Used by the rain theme only; the first entry is drawn lowest.
    std::vector<Overlay> overlays;
    std::string effectStar1, effectCrown1;
    std::string hitLine, laneSeparator;
};

// Sprites of one theme, loaded on first use and shared by every tile made from it.
struct ThemeArt {
    ThemeDescription d;
    bool loaded = false;
    // Any of these may be null after Load. The three long slices are set together or not at all,
    // so testing longMiddle is enough.
    std::shared_ptr<Sprite> shortTile, startTile, wrongTile, tappedTile, longTop, longMiddle, longBottom;
    float longTopHeight = 0, longBottomHeight = 0;
    float longWidth = 0;  // the width the caps' heights are for: the art's own shape

    void Load();
};
using ArtPtr = std::shared_ptr<ThemeArt>;

// Strips a trailing ".png", so "a/b.png" becomes "a/b". The match is case-sensitive, other text
// passes unchanged, and a bare ".png" is kept because something must remain before the extension.
std::string ResourcePath(std::string path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);
    return path;
}

// The installed picture, or none without a warning (plain shapes stand in).
std::shared_ptr<Sprite> Art(const std::string& path) { return platform::Resources::LoadOptionalSprite(path); }

// Makes a sprite over a horizontal band of another one's bitmap, with y measured in pixels from
// the picture's top. The band is placed relative to the whole's own rect, so a picture that is
// itself a region of a larger bitmap is still cut inside its own area.
std::shared_ptr<Sprite> SubSprite(const Sprite& whole, float y, float height) {
    auto s = std::make_shared<Sprite>();
    s->name = whole.name;
    s->bitmap = whole.bitmap;
    s->rect = {whole.rect.x, whole.rect.y + y, whole.rect.width, height};
    s->pixelsPerUnit = whole.pixelsPerUnit;
    return s;
}

// Looks up the tile pictures once. The flag is set before the lookups, so a picture that was not
// found is not searched for again with each new tile.
void ThemeArt::Load() {
    if (loaded) return;
    loaded = true;
    shortTile = Art(d.shortTile);
    startTile = Art(d.startTile);
    wrongTile = Art(d.wrongTile);
    tappedTile = Art(d.tappedTile);
    if (auto whole = Art(d.longTile)) {
        const float h = whole->pixelHeight();
        // Top is limited first and bottom gets only what is left, so the slices cannot overlap and
        // the upper bound given to clamp never drops below zero.
        const float top = std::clamp(d.longSlice.top, 0.0f, h),
                    bottom = std::clamp(d.longSlice.bottom, 0.0f, h - top);
        // With less than one pixel of middle there is nothing to stretch: the slices stay null and
        // BuildLong makes a plain tile. This also keeps a zero height out of the division below.
        if (h - top - bottom >= 1) {
            // Caps keep the size they have on a tile one length tall.
            const float unitsPerPixel = kTileLength / h;
            // For a picture 270 by 480 pixels with slices of 60 and 40, one pixel is 0.01 units:
            // the middle is 380 pixels high, the caps are 0.6 and 0.4 units tall, and longWidth is
            // 2.7.
            longTop = SubSprite(*whole, 0, top);
            longMiddle = SubSprite(*whole, top, h - top - bottom);
            longBottom = SubSprite(*whole, h - bottom, bottom);
            longTopHeight = top * unitsPerPixel;
            longBottomHeight = bottom * unitsPerPixel;
            longWidth = whole->pixelWidth() * unitsPerPixel;
        }
    }
}

// Adds a child shape with its pivot at the bottom centre, so it grows upward from its position as
// the tile body does. It takes no touches, which leaves the body as the tile's hit area. Callers
// with a picture change the shape to Sprite afterwards.
SpriteRenderer* Decoration(Node* parent, std::string name, Color color, int order) {
    Node* n = Node::Create(std::move(name), parent);
    auto* r = n->AddComponent<SpriteRenderer>();
    r->shape = SpriteRenderer::Shape::RoundedRectangle;
    r->cornerRadius = 0.2f;
    r->pivot = {0.5f, 0.0f};
    r->SetColor(color);
    r->sortingOrder = order;
    r->raycastTarget = false;
    return r;
}

// The builder given to the tile calls this same function with the same art, so another tile made
// from it looks identical. Capturing the shared pointer keeps the art alive as long as a builder
// exists, even after the theme's template is replaced.
Node* BuildShort(Node* parent, const ArtPtr& art) {
    art->Load();
    Node* n = Node::Create("TileShort", parent);
    SpriteRenderer* body = TileParts::Body(n, art->shortTile, art->d.ink, kTileOrder);
    auto* tile = TileParts::MakeTile<TileShort>(n, body, [art](Node* p) { return BuildShort(p, art); });
    // Without a tapped picture there is nothing to swap, so the tile gets no skin.
    if (art->tappedTile) {
        auto* skin = n->AddComponent<TileSkin>();
        skin->tile = tile;
        skin->normal = art->shortTile;
        skin->tapped = art->tappedTile;
    }
    return n;
}

// Builds the long tile in one of two forms. With slices, a TileSkin lays out two caps and a middle
// each frame and stops the body from being drawn; without them, the body itself is a rounded
// rectangle in the ink colour. Tail, fill and score label are added in both.
Node* BuildLong(Node* parent, const ArtPtr& art) {
    art->Load();
    Node* n = Node::Create("TileLong", parent);
    SpriteRenderer* body = TileParts::Body(n, art->longMiddle, art->d.ink, kTileOrder);
    auto* tile = TileParts::MakeTile<TileLong>(n, body, [art](Node* p) { return BuildLong(p, art); });
    if (art->longMiddle) {
        auto* skin = n->AddComponent<TileSkin>();
        skin->tile = tile;
        // White leaves the picture's own colours untinted. The sizes are not set here, because
        // TileSkin works them out from the body's size.
        skin->bottomCap = Decoration(n, "Bottom", Color::white(), kTileOrder);
        skin->bottomCap->shape = SpriteRenderer::Shape::Sprite;
        skin->bottomCap->sprite = art->longBottom;
        skin->topCap = Decoration(n, "Top", Color::white(), kTileOrder);
        skin->topCap->shape = SpriteRenderer::Shape::Sprite;
        skin->topCap->sprite = art->longTop;
        skin->bottomCapHeight = art->longBottomHeight;
        skin->topCapHeight = art->longTopHeight;
        skin->capWidth = art->longWidth;
        skin->middle = Decoration(n, "Middle", Color::white(), kTileOrder);
        skin->middle->shape = SpriteRenderer::Shape::Sprite;
        skin->middle->sprite = art->longMiddle;
    }
    tile->tail = Decoration(n, "Tail", art->d.accent2.WithAlpha(0.45f), kTileOrder + 1);
    // This start height lasts only on an unsliced tile; on a sliced one TileSkin moves the tail to
    // the top of the bottom cap.
    tile->tail->node()->localPosition = {0, tile->touchVision, 0};
    // The skin exists only when the picture was sliced, so it is looked up again here instead of
    // assumed.
    if (auto* skin = n->GetComponent<TileSkin>()) skin->tail = tile->tail;
    tile->fill = Decoration(n, "Fill", art->d.accent.WithAlpha(0.85f), kTileOrder + 2);
    tile->fill->cornerRadius = 0.25f;
    tile->scoreTM = TileParts::Label(n, "Score", 1.2f);
    return n;
}

// The start tile falls back to the accent colour instead of ink, which sets it apart from ordinary
// tiles when no picture is installed.
Node* BuildStart(Node* parent, const ArtPtr& art) {
    art->Load();
    Node* n = Node::Create("TileStart", parent);
    TileParts::MakeTile<TileStart>(n, TileParts::Body(n, art->startTile, art->d.accent, kTileOrder),
                                   [art](Node* p) { return BuildStart(p, art); });
    TileLabel* mark = TileParts::Label(n, "Mark", 0.9f);
    mark->node()->localPosition = {0, 0.9f, 0};
    // The second argument is the English text passed along with the key.
    mark->SetText(Localization::Get("start.tile", "START"));
    n->GetComponent<TileStart>()->mark = mark;
    return n;
}

Node* BuildWrong(Node* parent, const ArtPtr& art) {
    art->Load();
    Node* n = Node::Create("TileWrong", parent);
    // One order lower than the other tiles, so a mark that overlaps a tile is drawn behind it.
    SpriteRenderer* body = TileParts::Body(n, art->wrongTile, art->d.wrong, kTileOrder - 1);
    // A mark, not a target: a touch on it must not count as a tap on the row it was charged to.
    body->raycastTarget = false;
    TileParts::MakeTile<TileWrong>(n, body, [art](Node* p) { return BuildWrong(p, art); });
    return n;
}

// Finds the tile through its base class, so one helper serves all four kinds.
TileData* Template(Node* built) { return built->GetComponent<TileData>(); }

// Draws the picture at the path, or a rectangle in the plain colour when there is none. Passing a
// plain colour with zero alpha means "show nothing instead": the renderer is then disabled, but
// the node and renderer still exist, so callers can use the result without a null check.
SpriteRenderer* Picture(Node* parent, std::string name, const std::string& path, int order, Color plain) {
    Node* n = Node::Create(std::move(name), parent);
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sortingOrder = order;
    r->raycastTarget = false;
    r->sprite = Art(path);
    r->shape = r->sprite ? SpriteRenderer::Shape::Sprite : SpriteRenderer::Shape::Rectangle;
    if (!r->sprite) {
        r->SetColor(plain);
        // Fades change its alpha: a picture meant to be invisible must stay so.
        if (plain.a == 0) r->SetEnabled(false);
    }
    return r;
}

// Prepares a picture with an EffectBurst on an inactive node, so nothing shows until a theme
// activates it. When the picture is missing the node is still returned, with its renderer
// disabled, and activating it shows nothing.
Node* Effect(Node* parent, std::string name, const std::string& path, int order, bool lasting) {
    SpriteRenderer* r = Picture(parent, std::move(name), path, order, Color::white().WithAlpha(0));
    auto* burst = r->node()->AddComponent<EffectBurst>();
    burst->sprite = r;
    burst->lasting = lasting;
    r->node()->SetActive(false);
    return r->node();
}

// Both copies use the same picture and order, and RainDrops gets pointers to them. The node
// carrying RainDrops is their parent, so switching or scaling it affects the two together.
RainDrops* Rain(Node* parent, std::string name, const std::string& path, int order, float opacity,
                float speed) {
    Node* n = Node::Create(std::move(name), parent);
    auto* rain = n->AddComponent<RainDrops>();
    rain->speed = speed;
    rain->lower = Picture(n, "Lower", path, order, Color::white().WithAlpha(0));
    rain->upper = Picture(n, "Upper", path, order, Color::white().WithAlpha(0));
    // Opacity is applied only to a found picture; a missing one keeps the zero alpha it was given.
    for (SpriteRenderer* r : {rain->lower, rain->upper})
        if (r->sprite) r->SetAlpha(opacity);
    return rain;
}

// Builds one complete theme: a root with the theme component, a backdrop holding the pictures and
// effects, and an inactive holder with one template of each tile kind. Runs for every
// instantiation, so two instances have separate nodes but share the loaded tile sprites.
Node* BuildTheme(Node* parent, const ArtPtr& art) {
    const ThemeDescription& d = art->d;
    Node* root = Node::Create("Theme", parent);
    GamePlayThemes* theme = nullptr;
    Node* backdrop = Node::Create("Backdrop", root);
    backdrop->AddComponent<CameraBackdrop>();
    if (d.kind == "RainTheme") {
        auto* rain = root->AddComponent<RainTheme>();
        Picture(backdrop, "Background", d.background, kBackOrder, kNoPicture);
        // Each overlay takes the next order. Two overlays get -9 and -8 and leave order at -7, so
        // the heavy rain lands at -6 and the crown effect at -5. Every further overlay pushes
        // these up by one, toward the tiles that start at 9.
        int order = kBackOrder + 1;
        for (const auto& o : d.overlays) Rain(backdrop, "Rain", o.image, order++, o.opacity, 0.45f);
        // Heavier, faster rain from the first star on.
        RainDrops* heavy = Rain(backdrop, "HeavyRain", d.effectStar1, order + 1, 1.0f, 0.9f);
        heavy->node()->localScale = {1.15f, 1.15f, 1};
        // Stays off until RainTheme::OnStarChange gets star 1. The ordinary overlays keep falling
        // then, so the heavy rain adds to them.
        heavy->node()->SetActive(false);
        rain->effectStar1 = heavy->node();
        rain->effectCrown1 = Effect(backdrop, "EffectCrown1", d.effectCrown1, order + 2, false);
        theme = rain;
    } else {
        auto* normal = root->AddComponent<NormalTheme>();
        normal->bg1 = Picture(backdrop, "Bg1", d.background, kBackOrder, kNoPicture);
        // Starts with the same picture as bg1, one order above it and inactive. The star and crown
        // pictures are handed over as sprites below, not as nodes of their own.
        normal->bg2 = Picture(backdrop, "Bg2", d.background, kBackOrder + 1, kNoPicture);
        normal->bg2->node()->SetActive(false);
        normal->star1 = Art(d.star1);
        normal->crow1 = Art(d.crown1);
        normal->fadeSeconds = d.fadeSeconds;
        normal->effectStar1 = Effect(backdrop, "EffectStar1", d.effectStar1, kBackOrder + 3, false);
        normal->effectCrown1 = Effect(backdrop, "EffectCrown1", d.effectCrown1, kBackOrder + 3, false);
        theme = normal;
    }
    // Either may be null when its picture is not installed.
    theme->hitLine = Art(d.hitLine);
    theme->laneSeparator = Art(d.laneSeparator);
    // Switched off before the tiles are built beneath it, so they are not active even while being
    // put together.
    Node* holder = Node::Create("Templates", root);
    holder->SetActive(false);  // templates are never drawn, touched or woken
    // The list order is short, long, start, wrong.
    theme->tileDatas = {Template(BuildShort(holder, art)), Template(BuildLong(holder, art)),
                        Template(BuildStart(holder, art)), Template(BuildWrong(holder, art))};
    return root;
}

// The theme file as written. Pictures are file paths; keys not listed here are ignored.
struct SliceFile {
    float top = 0, bottom = 0;  // pixels
    TILES_FIELDS(SliceFile, top, bottom)
};
struct LongTileFile {
    std::string image;
    SliceFile slice;
    TILES_FIELDS(LongTileFile, image, slice)
};
struct TilesFile {
    std::string shortTile, startTile, wrongTile, tappedTile;
    // An object in the file, unlike the other tiles, which are plain paths: it carries the slice
    // sizes beside the image.
    LongTileFile longTile;
    // The file's keys are the tile kinds, and "long" and "short" are no member names.
    static constexpr auto Fields() {
        using S = TilesFile;
        return std::make_tuple(platform::Field<S, std::string>{"short", &S::shortTile},
                               platform::Field<S, LongTileFile>{"long", &S::longTile},
                               platform::Field<S, std::string>{"start", &S::startTile},
                               platform::Field<S, std::string>{"wrong", &S::wrongTile},
                               platform::Field<S, std::string>{"tapped", &S::tappedTile});
    }
};
struct PaletteFile {
    // Optional keeps an absent colour apart from an empty one: absent leaves the default, while
    // empty text is an error in ParseColor.
    std::optional<std::string> ink, accent, accent2, wrong;  // colour texts; absent: the default
    TILES_FIELDS(PaletteFile, ink, accent, accent2, wrong)
};
struct OverlayFile {
    std::string image;
    float opacity = 1;
    TILES_FIELDS(OverlayFile, image, opacity)
};
struct BackgroundFile {
    std::string image, star1, crown1;
    float fadeSeconds = 3.5f;
    std::vector<OverlayFile> overlays;
    TILES_FIELDS(BackgroundFile, image, star1, crown1, fadeSeconds, overlays)
};
struct EffectsFile {
    std::string star1, crown1;
    TILES_FIELDS(EffectsFile, star1, crown1)
};
struct ThemeFile {
    std::string kind = "NormalTheme";
    PaletteFile palette;
    // Optional so that Parse can tell a file without tiles from one whose tile paths are empty;
    // only the first is refused.
    std::optional<TilesFile> tiles;
    BackgroundFile background;
    std::string hitLine, laneSeparator;
    EffectsFile effects;
    TILES_FIELDS(ThemeFile, kind, palette, tiles, background, hitLine, laneSeparator, effects)
};

// Accepts six or eight hex digits with an optional leading "#". Six digits get full opacity:
// "#7c5cff" becomes "7c5cffff" and is read as 0x7c5cffff, red first and alpha last.
platform::Expected<Color> ParseColor(const std::string& text) {
    std::string s = text;
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() == 6) s += "ff";
    // Checking length and digits first means stoul can neither throw nor overflow: eight hex
    // digits fit in 32 bits.
    if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return platform::MakeError("bad colour \"" + text + "\"");
    return Color::FromRgba8(static_cast<unsigned>(std::stoul(s, nullptr, 16)));
}

// Converts the file's shape into a ThemeDescription and stops at the first problem with a message.
// It checks the text only and does not look for the pictures, so a theme with no art installed
// still parses.
platform::Expected<ThemeDescription> Parse(std::string_view name, std::string_view text) {
    auto file = platform::FromJsonText<ThemeFile>(text);
    if (!file) return platform::MakeError(file.error());
    ThemeDescription d;
    d.name = std::string(name);
    d.kind = file->kind;
    if (d.kind != "NormalTheme" && d.kind != "RainTheme")
        return platform::MakeError("unknown theme kind " + d.kind);
    // Pairs each palette entry with the field it overrides. The entries refer into file and d, so
    // both must outlive this table.
    const struct {
        const char* key;
        const std::optional<std::string>& text;
        Color* out;
    } colours[] = {{"ink", file->palette.ink, &d.ink},
                   {"accent", file->palette.accent, &d.accent},
                   {"accent2", file->palette.accent2, &d.accent2},
                   {"wrong", file->palette.wrong, &d.wrong}};
    for (const auto& c : colours) {
        if (!c.text) continue;
        auto colour = ParseColor(*c.text);
        // The key is put in front, giving for example: palette.ink: bad colour "#12".
        if (!colour) return platform::MakeError(std::string("palette.") + c.key + ": " + colour.error());
        *c.out = *colour;
    }
    if (!file->tiles) return platform::MakeError("no \"tiles\" object");
    const TilesFile& tiles = *file->tiles;
    d.shortTile = ResourcePath(tiles.shortTile);
    d.startTile = ResourcePath(tiles.startTile);
    d.wrongTile = ResourcePath(tiles.wrongTile);
    d.tappedTile = ResourcePath(tiles.tappedTile);
    d.longTile = ResourcePath(tiles.longTile.image);
    d.longSlice.top = tiles.longTile.slice.top;
    d.longSlice.bottom = tiles.longTile.slice.bottom;
    d.background = ResourcePath(file->background.image);
    d.star1 = ResourcePath(file->background.star1);
    d.crown1 = ResourcePath(file->background.crown1);
    d.fadeSeconds = file->background.fadeSeconds;
    for (const OverlayFile& o : file->background.overlays)
        d.overlays.push_back({ResourcePath(o.image), o.opacity});
    d.hitLine = ResourcePath(file->hitLine);
    d.laneSeparator = ResourcePath(file->laneSeparator);
    d.effectStar1 = ResourcePath(file->effects.star1);
    d.effectCrown1 = ResourcePath(file->effects.crown1);
    return d;
}

}  // namespace

// Parses before touching the registry, so a bad text leaves the previous template in place. The
// new template gets its own ThemeArt; tiles made from an earlier one keep using theirs.
platform::Status RegisterFromJson(std::string_view name, std::string_view jsonText) {
    platform::Expected<ThemeDescription> d = Parse(name, jsonText);
    if (!d) return platform::MakeError("theme " + std::string(name) + ": " + d.error());
    auto art = std::make_shared<ThemeArt>();
    art->d = std::move(*d);
    const std::string templateName = "Themes/" + std::string(name);
    platform::Templates::Unregister(templateName);  // the file's look replaces a built-in one
    platform::Templates::Register(templateName, [art](Node* parent) { return BuildTheme(parent, art); });
    return {};
}

// Goes on to the next theme after any failure, so one bad file does not cost the others. Only
// themes registered from their files are counted, not the default look added at the end.
int RegisterShipped() {
    int registered = 0;
    for (const std::string& name : ShippedThemes()) {
        const std::string path = "themes/" + name;
        // Asked before loading so that an absent file gives a warning with its path, while a text
        // that was found but refused is logged as an error.
        if (!platform::Resources::Resolve(path, {".json"})) {
            platform::Log::Warning("Theme file missing: " + path);
            continue;
        }
        auto file = platform::Resources::Load<platform::TextAsset>(path);
        if (!file) continue;
        if (platform::Status s = RegisterFromJson(name, file->text); !s) {
            platform::Log::Error(s.error());
            continue;
        }
        ++registered;
    }
    DefaultTheme::Register();  // only when the normal theme's file gave none
    return registered;
}

}  // namespace ThemeLibrary
