#pragma once
// What a booted game is made of: the first scene's long-lived services and the game's screens.
// The song list, result and menu screens here are plain ones, enough to pick a song, see how a run
// went and get back; their full versions replace them scene by scene.
#include <string>

namespace platform {
class AnalyticsBackend;
class Node;
}  // namespace platform
class GameServices;
class InitGameManager;
class LoadSongFileCtrl;
class UserDataHelper;

struct GameScene {
    platform::Node* root = nullptr;
    InitGameManager* manager = nullptr;
    GameServices* services = nullptr;
    UserDataHelper* profile = nullptr;
};

// Registers "Loading", "Menu", "Songlist", "GamePlay" and "Result" (again: replaces them).
void RegisterGameScenes();
void UnregisterGameScenes();

// The first scene: dispatcher, remote configuration, web requests, profile store, session service,
// transitions, popups, analytics (with `firebase` as the Firebase layer; null: the installed one) and
// the game's screen manager, which starts everything up from its first frame.
GameScene BuildGameScene(platform::AnalyticsBackend* firebase = nullptr);

// Canvas points of the loading bar and error panel of the current play screen, for tools; null
// while no song is loading.
LoadSongFileCtrl* CurrentSongLoader();
