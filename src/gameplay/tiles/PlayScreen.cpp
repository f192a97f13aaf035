/*
 * Builds the node tree of the play screen and wires its components together with plain pointers.
 * Build hands a builder to Templates::Instantiate; it makes the camera with its markers, the
 * track, the tile pool, the themes, the sound players, the controller, the revive offer and the
 * key input, in that order. Later parts point at earlier ones, so the controller follows what it
 * refers to and the lane touch follows the controller. The HUD is built last from the filled
 * struct.
 */
#include "gameplay/tiles/PlayScreen.h"

#include <algorithm>
#include <string>

#include "gameplay/hud/BonusController.h"
#include "gameplay/hud/PlayHud.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/sound/SoundFontPlayer.h"
#include "gameplay/themes/DefaultTheme.h"
#include "gameplay/themes/ThemeLibrary.h"
#include "gameplay/themes/ThemeSetting.h"
#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/KeyboardLanes.h"
#include "gameplay/tiles/LaneTouch.h"
#include "gameplay/tiles/TileFreeRevive.h"
#include "gameplay/tiles/TilePool.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "platform/input/BackgroundCatcher.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

using platform::Node;
using platform::SpriteRenderer;

namespace {

// The offset is local to the parent, so a marker placed under the camera node moves with the
// camera.
Node* Marker(const char* name, Node* parent, platform::Vec3 local = {}) {
    Node* n = Node::Create(name, parent);
    n->localPosition = local;
    return n;
}

// Loads optional art for a node. When the art is missing, a rectangle of the same size in the
// colour `plain` stands in, so the scene works without it; loaded art is not tinted. Raycasts are
// off so that decoration does not take touches meant for tiles.
SpriteRenderer* Decoration(Node* n, std::string_view art, platform::Color plain, platform::Vec2 size) {
    auto* r = n->AddComponent<SpriteRenderer>();
    r->size = size;
    r->raycastTarget = false;
    r->sortingOrder = 1;
    r->sprite = platform::Resources::LoadOptionalSprite(art);
    if (!r->sprite) {
        r->shape = SpriteRenderer::Shape::Rectangle;
        r->SetColor(plain);
    }
    return r;
}

}  // namespace

PlayScreen PlayScreen::Build(PlaySession& session, Node* parent) {
    // The shipped theme files, and the built-in look when the normal one is missing.
    ThemeLibrary::RegisterShipped();
    // The builder below captures this struct by reference and fills it in, so it has to exist
    // before Instantiate is called.
    PlayScreen s;
    s.session = &session;
    s.root = platform::Templates::Instantiate(
        [&s, &session](Node* p) {
            Node* root = Node::Create("GamePlay", p);

            Node* camNode = Node::Create("Main Camera", root);
            camNode->localPosition = {0, 0, -10};
            s.camera = camNode->AddComponent<platform::Camera>();
            s.camera->orthographicSize = kOrthographicSize;
            s.camera->backgroundColor = platform::Color::FromRgba8(0xf4f1ecff);
            camNode->AddComponent<platform::BackgroundCatcher>();
            s.align = camNode->AddComponent<AlignCamera>();
            s.align->top = Marker("Top", camNode);
            s.align->bottom = Marker("Bottom", camNode);
            s.align->left = Marker("Left", camNode);
            s.align->right = Marker("Right", camNode);
            // The theme art is drawn for a night sky; plain tiles keep the camera's light paper.
            const float aspect = static_cast<float>(platform::Screen::width) /
                                 static_cast<float>(std::max(1, platform::Screen::height));
            // The view is twice the orthographic size high, 19.2 units, and its width follows the
            // aspect: a 1080 by 1920 screen gives 0.5625 * 19.2 = 10.8. The aspect is read once,
            // at build time, with the height held to at least 1 to avoid a division by zero.
            SpriteRenderer* sky =
                Decoration(Marker("Background", camNode, {0, 0, 10}), "art/bg_normal",
                           platform::Color::clear(), {2 * aspect * kOrthographicSize, 2 * kOrthographicSize});
            // Replaces the order of 1 set by Decoration, so the sky lies behind the lines and
            // tiles.
            sky->sortingOrder = -100;
            // Without art the fallback would be a fully clear rectangle; it is switched off and
            // the camera's background colour shows.
            if (!sky->sprite) sky->SetEnabled(false);
            // At -4.8 the line lies halfway between the camera centre and the bottom of the view
            // at -9.6.
            s.align->musicLine = Marker("MusicLine", camNode, {0, kHitLineOffset, 0});
            Decoration(Marker("HitLine", s.align->musicLine), "art/hit_line",
                       platform::Color::FromRgba8(0x7c5cff80), {10.8f, 0.96f});
            // Four lanes need three separators. They all start at the camera's centre; no sideways
            // position is set here, and AlignCamera receives them through its lines array.
            for (int k = 0; k < 3; ++k) {
                Node* line = Marker(("Line" + std::to_string(k)).c_str(), camNode);
                Decoration(line, "art/lane_separator", platform::Color::FromRgba8(0x15192940),
                           {0.04f, 2 * kOrthographicSize});
                s.align->lines[static_cast<size_t>(k)] = line;
            }

            // The track is a sibling of the pool, not a child, so tiles moved onto it are not put
            // to sleep by the inactive pool node.
            Node* track = Node::Create("Tiles", root);

            Node* poolNode = Node::Create("Pool", root);
            poolNode->localPosition = {-1000, -1000, 0};
            // Idle tiles sleep: not drawn, touched or updated until they go back on the track.
            poolNode->SetActive(false);
            s.pool = poolNode->AddComponent<TilePool>();
            s.pool->poolTf = poolNode;
            // These two templates are the defaults, which a theme may replace in
            // CachePoolTileForNewGame. The wrong and start tiles have no default here and come
            // from the theme.
            s.pool->_tileShort = DefaultTheme::MakeTemplate(poolNode, &DefaultTheme::BuildShortTile);
            s.pool->_tileLong = DefaultTheme::MakeTemplate(poolNode, &DefaultTheme::BuildLongTile);

            s.themes = Node::Create("Themes", root)->AddComponent<ThemeSetting>();
            s.themes->themesPath = "Themes";
            s.themes->defaultThemeName = std::string(DefaultTheme::kName);
            // The address of the caller's session is kept here, and again in the bonus controller,
            // the controller and the revive offer, which is why the session must outlive the
            // screen.
            s.themes->session = &session;

            Node* musicNode = Node::Create("Music", root);
            auto* source = musicNode->AddComponent<platform::AudioSource>();
            // Sends the song through the mixer's "Music" group, so that group's settings apply to
            // it.
            source->SetOutputAudioMixerGroup(platform::AudioSystem::Current().mixer().FindGroup("Music"));
            s.music = musicNode->AddComponent<AudioPlayer>();
            s.music->source = source;

            s.sampler = Node::Create("SoundFont", root)->AddComponent<SoundFontPlayer>();

            Node* ctrlNode = Node::Create("GamePlayCtrl", root);
            s.ctrl = ctrlNode->AddComponent<GamePlayCtrl>();
            // The controller's references are set while the tree is still being built, so they are
            // in place when it wakes. LaneTouch also reaches the camera, the hit line and the
            // start tile through them.
            s.ctrl->gameCamera = s.camera;
            s.ctrl->alignCamera = s.align;
            s.ctrl->audioPlayer = s.music;
            s.ctrl->tilePool = s.pool;
            s.ctrl->themeSetting = s.themes;
            s.ctrl->tileActiveTf = track;
            s.ctrl->bonusController = ctrlNode->AddComponent<BonusController>();
            s.ctrl->bonusController->session = &session;
            s.ctrl->session = &session;

            // The free-revive offer: an arc closing over the missed tile, a heart in its middle.
            Node* reviveNode = Node::Create("TileFreeRevive", root);
            auto* revive = reviveNode->AddComponent<TileFreeRevive>();
            Node* arcNode = Node::Create("FreeRevive", reviveNode);
            auto* arc = arcNode->AddComponent<SpriteRenderer>();
            arc->shape = SpriteRenderer::Shape::Rectangle;
            // A unit square lets the node's scale serve directly as the overlay's size in world
            // units, which TileFreeRevive::UpdateTile relies on.
            arc->size = {1, 1};
            arc->SetColor(platform::Color::FromRgba8(0xff5a7aa0));
            arc->sortingOrder = 20;
            arc->raycastTarget = false;  // the tile below takes the tap
            // The arc gets a material of its own because SetFill writes "_Arc2" into it; a
            // material shared with other sprites would change them too.
            arc->sharedMaterial = std::make_shared<platform::Material>(platform::Material::kArcShader);
            // As a child of the arc the heart inherits its stretched scale, which UpdateTile
            // divides out again. The small negative z puts it nearer the camera than the arc.
            Node* heartNode = Node::Create("Heart", arcNode);
            heartNode->localPosition = {0, 0, -0.1f};
            // UpdateTile brings the heart's overall scale to 0.25, so this size of 5 shows as 1.25
            // world units.
            SpriteRenderer* heart = Decoration(heartNode, "art/icons/heart",
                                               platform::Color::FromRgba8(0xff3d6eff), {5.0f, 5.0f});
            // One above the arc's 20, so the heart is drawn over it.
            heart->sortingOrder = 21;
            arcNode->SetActive(false);
            revive->spriteRenderer = arc;
            revive->heart = heartNode;
            revive->session = &session;
            s.ctrl->tileFreeRevive = revive;

            Node* keysNode = Node::Create("Keys", root);
            // The keys do not reach the tiles directly: KeyboardLanes presses through this
            // LaneTouch, which needs the controller to find the camera and the hit line.
            s.touch = keysNode->AddComponent<LaneTouch>();
            s.touch->ctrl = s.ctrl;
            s.keys = keysNode->AddComponent<KeyboardLanes>();
            s.keys->laneKeys = KeyboardLanes::StoredKeys();
            s.keys->touch = s.touch;
            return root;
        },
        parent);
    // Runs after Instantiate because the HUD builder is given the whole struct and may use the
    // pointers filled in above.
    s.hud = PlayHud::Build(s);
    return s;
}
