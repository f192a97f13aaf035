#pragma once
// Sound outside the play loop: the background music of the home and result screens (a song's
// recording or the default loop) and short effects such as the missed tile, under the player's two
// stored switches — sound on/off ("SOUND_SETTING_OPT") and background music on/off
// ("CACHING_BG_SONG"). The music fades in when it starts and out when a run stops it.
//
//   SoundFx::SetEnableSound(false);              // the settings popup's sound switch
//   SoundFx::instance->ChangeStateBGSong(1);      // its music switch: 1 off, 0 on
//   SoundFx::instance->PlayBGSong(song);          // home and result screens
#include <cstdint>
#include <memory>
#include <optional>

#include "content/SongDataModel.h"
#include "content/WebRequest.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Event.h"
#include "platform/core/SingletonMono.h"

namespace platform {
class AudioSource;
}

class SoundFx : public platform::SingletonMono<SoundFx> {
public:
    static constexpr const char* CACHING_BG_SONG = "CACHING_BG_SONG";
    static constexpr const char* SOUND_SETTING_OPT = "SOUND_SETTING_OPT";
    static constexpr float kFadeInSeconds = 0.8f;
    static constexpr float kFadeOutSeconds = 0.4f;

    platform::AudioSource* sourceFx = nullptr;  // made on the service's node when not set up
    platform::AudioSource* sourceBG = nullptr;
    platform::AudioClipPtr missTile;  // resource "sounds/miss" when not set up
    platform::AudioClipPtr bgSong;    // resource "sounds/menu_theme" when not set up
    float musicVolume = 0.7f;
    static inline bool isEnableSound = true;
    int32_t currentSong = 0;
    // The gameplay event the miss effect follows (GamePlayCtrl::OnGameMissTile), set up with the
    // scene: this layer sits below the play loop and does not include it.
    platform::Event<>* gameMissTile = nullptr;

    // Reads the stored switch (on when absent).
    static bool IsEnableSound();
    // Stores the switch; switching on starts the default music, switching off stops it.
    static void SetEnableSound(bool on);

    void PlayBGSong(const SongDataModel& song);
    // Null plays the default music.
    void PlayBGSong(platform::AudioClipPtr clip);
    void StopBGSong();
    void ChangeStateBGSong(int state);
    static int GetStateSongBG();
    void PlaySoundFX(const platform::AudioClipPtr& clip);
    void OnGameMissTile();
    void OnCompletedMp3(std::optional<WebRequest::RequestResult> w);
    void OnProgressMp3(float pc) { (void)pc; }

    // The music channel's loudness goal as the fades stand (tests, the audio test screen).
    bool isFading() const { return fade_ != 0; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    int fade_ = 0;  // +1 fading in, -1 fading out (then stop), 0 steady
    // The song whose recording is being fetched; none once another request or a stop came.
    std::optional<int32_t> pendingSong_;
    // Fetch completions check this before touching the controller.
    std::shared_ptr<SoundFx*> alive_ = std::make_shared<SoundFx*>(this);
};
