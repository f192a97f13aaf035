#pragma once
// The developer test panel: a remove-ads switch (no interstitials), a dev-mode switch (every song
// plays without unlocking, and no interstitials) and the way to the audio test screen. The switches
// count only once the panel has been opened in this run; a build without the panel reads both as off.
//
//   if (TestTool::IsRemoveAds()) return;                 // before an interstitial
//   if (TestTool::IsDevMode()) { StartSong(); return; }  // a song row's play, buy and ad buttons
#include "platform/core/Component.h"

namespace platform {
class Node;
class Toggle;
}  // namespace platform

class TestTool : public platform::Component {
public:
    // The screen its "Audio test" button opens.
    static constexpr const char* AUDIO_TEST_SCREEN = "AudioTest";
    static inline TestTool* Instance = nullptr;
    platform::Node* root = nullptr;
    platform::Toggle* removeAdToggle = nullptr;
    bool removeAd = false;
    platform::Toggle* devModeToggle = nullptr;
    bool devMode = false;
    // Set when the panel is first opened; never reset.
    static inline bool activeTest = false;

    static void Open();
    static void Close();
    void OnClose();
    void ToggleRemoveAds();
    void ToggleDevMode();

    static bool IsRemoveAds();
    static bool IsDevMode();

    // The panel's own screen under `parent` (a canvas): hidden until opened, two switches with their
    // labels and a close button. Returns its TestTool.
    static TestTool* CreatePanel(platform::Node* parent);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
