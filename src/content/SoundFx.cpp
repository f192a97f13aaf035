/*
 * Plays looping music on one audio source and short effects on another. Starting or stopping music
 * sets a fade direction, and Update then moves the volume frame by frame and stops the source at
 * silence. A song's recording is fetched first and then joins the same path as the default loop,
 * unless a stop or another request has cleared or replaced the pending id.
 */
#include "content/SoundFx.h"

#include <algorithm>

#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/storage/PlayerPrefs.h"

using platform::PlayerPrefs;

void SoundFx::Awake() {
    SingletonMono::Awake();
    if (!IsTheInstance()) return;
    platform::AudioMixer& mixer = platform::AudioSystem::Current().mixer();
    if (!sourceFx) {
        sourceFx = node()->AddComponent<platform::AudioSource>();
        sourceFx->SetOutputAudioMixerGroup(mixer.FindGroup("Sfx"));
    }
    if (!sourceBG) {
        // Not through the music group: its pitch stage belongs to the run and delays what it plays.
        sourceBG = node()->AddComponent<platform::AudioSource>();
        sourceBG->SetOutputAudioMixerGroup(mixer.FindGroup("Master"));
    }
    sourceBG->SetLoop(true);
    if (!missTile) missTile = platform::AudioResources::Load("sounds/miss");
    if (!bgSong) bgSong = platform::AudioResources::Load("sounds/menu_theme");
    if (gameMissTile) {
        // Removing before adding keeps one handler for this object, so a miss sounds once.
        gameMissTile->Remove(this);
        gameMissTile->Add(this, [this] { OnGameMissTile(); });
    }
}

// Empties the shared cell first: download callbacks hold a weak reference to it and do nothing
// once it is null or gone.
void SoundFx::OnDestroy() {
    *alive_ = nullptr;
    if (gameMissTile) gameMissTile->Remove(this);
    SingletonMono::OnDestroy();
}

void SoundFx::Update() {
    if (!fade_ || !sourceBG) return;
    // Unscaled time keeps the fades running while game time is slowed or paused.
    const float dt = platform::Time::unscaledDeltaTime;
    if (fade_ > 0) {
        // The step scales with musicVolume, so a full fade lasts kFadeInSeconds at whatever
        // loudness: 0.7 and a frame of 0.016 s add 0.014.
        const float v = std::min(musicVolume, sourceBG->volume() + musicVolume * dt / kFadeInSeconds);
        sourceBG->SetVolume(v);
        if (v >= musicVolume) fade_ = 0;
    } else {
        const float v = std::max(0.0f, sourceBG->volume() - musicVolume * dt / kFadeOutSeconds);
        sourceBG->SetVolume(v);
        if (v <= 0) {
            sourceBG->Stop();
            fade_ = 0;
        }
    }
}

bool SoundFx::IsEnableSound() {
    isEnableSound = PlayerPrefs::GetInt(SOUND_SETTING_OPT, 1) == 1;
    return isEnableSound;
}

void SoundFx::SetEnableSound(bool on) {
    // Compared with what is stored, so a flag not read since start cannot swallow the change.
    if (on == IsEnableSound()) return;
    isEnableSound = on;
    PlayerPrefs::SetInt(SOUND_SETTING_OPT, on ? 1 : 0);
    PlayerPrefs::Save();
    // The choice is stored even without an instance; just the music needs one.
    if (!instance) return;
    if (on)
        instance->PlayBGSong(platform::AudioClipPtr{});
    else
        instance->StopBGSong();
}

void SoundFx::PlayBGSong(const SongDataModel& song) {
    if (!IsEnableSound()) return;
    if (song.urlSongFile.get().empty()) {
        PlayBGSong(bgSong);
        return;
    }
    // A repeated request for the current song keeps its fetch or playback going. StopBGSong sets
    // -1 when it ends either, so the song can be asked for again.
    if (song.id == currentSong) return;
    currentSong = song.id;
    pendingSong_ = song.id;
    if (!WebRequest::instance) return;
    const int32_t id = song.id;
    // The callbacks may outlast this object and the song reference, so they capture a weak pointer
    // and a copy of the id.
    std::weak_ptr<SoundFx*> alive = alive_;
    WebRequest::instance->OnRequestSongMp3(
        &song,
        [alive](float pc) {
            if (auto self = alive.lock(); self && *self) (*self)->OnProgressMp3(pc);
        },
        [alive, id](std::optional<WebRequest::RequestResult> w) {
            auto self = alive.lock();
            // Gone, or a stop or another request since: this recording is no longer wanted.
            if (!self || !*self || (*self)->pendingSong_ != id) return;
            (*self)->pendingSong_.reset();
            (*self)->OnCompletedMp3(std::move(w));
        },
        "");
}

void SoundFx::PlayBGSong(platform::AudioClipPtr clip) {
    pendingSong_.reset();  // this request replaces a recording still coming
    if (!IsEnableSound() || GetStateSongBG() > 0 || !sourceBG) return;
    if (!clip) clip = bgSong;
    if (!clip) return;
    // Already looping it (back home after a MIDI-only song's result): starting over would be heard.
    if (sourceBG->isPlaying() && sourceBG->clip() == clip && fade_ >= 0) return;
    // Also reached when this clip is fading out: it restarts from silence, and the new direction
    // keeps Update from stopping it.
    sourceBG->Stop();
    sourceBG->SetClip(std::move(clip));
    sourceBG->SetLoop(true);
    sourceBG->SetVolume(0);
    sourceBG->Play();
    fade_ = 1;
}

void SoundFx::StopBGSong() {
    if (pendingSong_) {
        // Stopped while its recording was still coming: asking for it again must fetch it again.
        pendingSong_.reset();
        currentSong = -1;
    }
    if (!sourceBG || !sourceBG->isPlaying()) return;
    currentSong = -1;
    // The source plays on until Update has brought it to zero, so it still counts as playing
    // during the fade.
    fade_ = -1;
}

void SoundFx::ChangeStateBGSong(int state) {
    // Stored before the call below, because PlayBGSong reads this state back and refuses while it
    // is above 0.
    PlayerPrefs::SetInt(CACHING_BG_SONG, state);
    PlayerPrefs::Save();
    if (state <= 0)
        PlayBGSong(platform::AudioClipPtr{});
    else
        StopBGSong();
}

int SoundFx::GetStateSongBG() { return PlayerPrefs::GetInt(CACHING_BG_SONG, 0); }

void SoundFx::PlaySoundFX(const platform::AudioClipPtr& clip) {
    if (!IsEnableSound() || !sourceFx || !clip) return;
    // One source serves the effects, so a new one cuts off the last.
    sourceFx->Stop();
    sourceFx->SetClip(clip);
    sourceFx->Play();
}

void SoundFx::OnGameMissTile() { PlaySoundFX(missTile); }

void SoundFx::OnCompletedMp3(std::optional<WebRequest::RequestResult> w) {
    if (!w) return;
    platform::AudioClipPtr clip = w->audioClip();
    // A null clip must not be passed on: it would start the default music instead of leaving
    // things as they are.
    if (clip) PlayBGSong(std::move(clip));
}
