#pragma once
// The play screen's scene: the climbing camera with the play-field markers, the track, the tile
// pool, the theme loader, the controller and the two sound players. Built as one tree, so every
// component wakes with its references in place.
#include "gameplay/hud/PlayHud.h"

namespace platform {
class Camera;
class Node;
}  // namespace platform

class AlignCamera;
class AudioPlayer;
class GamePlayCtrl;
class KeyboardLanes;
class LaneTouch;
class PlaySession;
class SoundFontPlayer;
class ThemeSetting;
class TilePool;

struct PlayScreen {
    static constexpr float kOrthographicSize = 9.6f;  // four tile lengths on screen
    static constexpr float kHitLineOffset = -4.8f;    // hit line below the camera centre

    platform::Node* root = nullptr;
    platform::Camera* camera = nullptr;
    AlignCamera* align = nullptr;
    GamePlayCtrl* ctrl = nullptr;
    TilePool* pool = nullptr;
    ThemeSetting* themes = nullptr;
    AudioPlayer* music = nullptr;
    SoundFontPlayer* sampler = nullptr;
    LaneTouch* touch = nullptr;     // touches at the hit line, for keys and the demo player
    KeyboardLanes* keys = nullptr;  // the stored lane keys
    PlaySession* session = nullptr;
    PlayHud hud;

    // Builds the screen for the run `session` (which must outlive it) under `parent` (the scene root
    // when null).
    static PlayScreen Build(PlaySession& session, platform::Node* parent = nullptr);
};
