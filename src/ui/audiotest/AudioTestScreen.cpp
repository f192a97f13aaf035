/*
 * A screen for playing song recordings at different tempo, pitch and reverb. Build lays out the
 * view and wires the buttons; OnShow collects the songs and selects one. TogglePlay asks
 * WebRequest for the recording, and OnRecording starts it on arrival, provided loading_ still
 * holds that song's id. The Change methods each adjust one value and go through Apply, which
 * writes all three to the audio system, while Update refreshes the figures.
 */
#include "ui/audiotest/AudioTestScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/WebRequest.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"
#include "platform/render/Text.h"
#include "platform/screens/ScreenManager.h"
#include "session/GameServices.h"
#include "ui/SceneConstant.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/UiKit.h"

using platform::AnchorPreset;
using platform::Color;
using platform::Node;
using namespace uikit;

namespace {

std::string Fixed(float v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
    return buf;
}

}  // namespace

void AudioTestScreen::OnShow() {
    songs.clear();
    if (GameServices* s = GameServices::instance)
        for (const SongDataModel& song : s->songs())
            if (!song.urlSongFile.get().empty()) songs.push_back(song);
    // Keeps the earlier choice when the list is shown again, pulled back if the list got shorter.
    // The empty case is separate because size() - 1 would wrap to a huge number.
    songIndex = std::min(songIndex, songs.empty() ? 0 : songs.size() - 1);
    // Moves by nothing, but stops playback and refreshes the texts.
    PickSong(0);
}

void AudioTestScreen::OnHide() {
    if (source) source->Stop();
    auto& mixer = platform::AudioSystem::Current().mixer();
    // Clears what Apply set, so the test's values do not stay on the mixer after leaving.
    mixer.ClearFloat("MyPitch");
    mixer.ClearFloat("MusicReverb");
}

void AudioTestScreen::OnKeyBack() {
    if (auto* m = platform::ScreenManager::Instance()) m->Screen(SceneConstant::Songlist);
}

void AudioTestScreen::Update() {
    if (figuresText) figuresText->SetText(Figures());
}

std::string AudioTestScreen::Figures() const {
    platform::AudioSystem& audio = platform::AudioSystem::Current();
    platform::AudioMixerGroup* music = audio.mixer().FindGroup("Music");
    const int latency = music ? audio.core().groupLatencyFrames(music->index()) : 0;
    // Frames become milliseconds: 2400 frames at 48000 Hz show as 50.0 ms. Without a Music group
    // the figure is 0.
    return "Voices " + std::to_string(audio.activeVoices()) + "   Pitch stage " +
           Fixed(1000.0f * static_cast<float>(latency) / static_cast<float>(audio.sampleRate()), 1) +
           " ms\nUnderruns " + std::to_string(audio.device().underruns()) + "   " + audio.device().name() +
           (source && source->isPlaying() ? "\nAt " + Fixed(source->time(), 1) + " s" : "\nStopped");
}

void AudioTestScreen::PickSong(int by) {
    loading_ = -1;  // a recording still coming is for the song before
    if (source) source->Stop();
    if (playText) playText->SetText("Play");
    if (songs.empty()) {
        if (songText) songText->SetText("No song with a recording");
        return;
    }
    const int n = static_cast<int>(songs.size());
    // Wraps at both ends. With three songs, going back from 0 gives (-1 % 3 + 3) % 3 = 2; adding n
    // is needed because % keeps the minus sign. The cast to int keeps the sum signed.
    songIndex = static_cast<size_t>(((static_cast<int>(songIndex) + by) % n + n) % n);
    if (songText) songText->SetText(songs[songIndex].songName.get());
}

void AudioTestScreen::TogglePlay() {
    if (!source || songs.empty()) return;
    if (source->isPlaying()) {
        source->Stop();
        if (playText) playText->SetText("Play");
        return;
    }
    const SongDataModel& song = songs[songIndex];
    // A built-in song's file goes to the cache first, as a run does it.
    if (GameServices* s = GameServices::instance)
        s->CacheEmbedFile(WebRequest::CombineFileSong(WebRequest::SongKey(song), "mp3"));
    if (!WebRequest::instance) return;
    // Set before the request, so that an answer delivered within the call already finds its id.
    loading_ = song.id;
    if (playText) playText->SetText("Loading...");
    WebRequest::instance->OnRequestSongMp3(
        &song, nullptr,
        [alive = std::weak_ptr<AudioTestScreen*>(alive_),
         id = song.id](std::optional<WebRequest::RequestResult> w) {
            // The answer may come after the screen is gone, so the callback holds only a weak
            // handle and does nothing once that has expired.
            auto self = alive.lock();
            if (self && *self) (*self)->OnRecording(id, std::move(w));
        },
        "AudioTest");
}

void AudioTestScreen::OnRecording(int id, std::optional<WebRequest::RequestResult> w) {
    // Drops an answer for a song that is no longer selected, and a second answer when Play was
    // pressed twice during loading, since the first one resets loading_.
    if (loading_ != id) return;
    loading_ = -1;
    // A missing result and a result without a clip are treated alike; Play can then be pressed
    // again.
    platform::AudioClipPtr clip = w ? w->audioClip() : nullptr;
    if (!clip) {
        if (playText) playText->SetText("Not loaded");
        return;
    }
    source->SetClip(std::move(clip));
    source->SetLoop(true);
    // OnHide clears the mixer's values while the fields keep theirs, so they are written again
    // before playback starts.
    Apply();
    source->Play();
    if (playText) playText->SetText("Stop");
}

void AudioTestScreen::ChangeRate(float by) {
    // Rounds to twentieths, so repeated steps of 0.05 do not pile up float error. At 2.0 another
    // step gives 2.05, which the clamp takes back to 2.0.
    rate = std::clamp(std::round((rate + by) * 20.0f) / 20.0f, 0.5f, 2.0f);
    Apply();
}

void AudioTestScreen::ChangePitch(float by) {
    pitch = std::clamp(std::round((pitch + by) * 20.0f) / 20.0f, 0.5f, 2.0f);
    Apply();
}

void AudioTestScreen::ChangeReverb(float by) {
    reverb = std::clamp(std::round((reverb + by) * 10.0f) / 10.0f, 0.0f, 1.0f);
    Apply();
}

void AudioTestScreen::Apply() {
    // The value shown as Tempo is the source's own pitch; the one shown as Pitch is the mixer's
    // MyPitch.
    if (source) source->SetPitch(rate);
    auto& mixer = platform::AudioSystem::Current().mixer();
    mixer.SetFloat("MyPitch", pitch);
    mixer.SetFloat("MusicReverb", reverb);
    ShowValues();
}

void AudioTestScreen::ShowValues() {
    if (valuesText)
        valuesText->SetText("Tempo " + Fixed(rate, 2) + "x   Pitch " + Fixed(pitch, 2) + "x   Reverb " +
                            Fixed(reverb, 1));
}

Node* AudioTestScreen::Build(Node* parent) {
    Node* root = ScreenRoot(Name, parent, kInk);
    auto* screen = root->AddComponent<AudioTestScreen>();
    screen->source = root->AddComponent<platform::AudioSource>();
    // Figures reads its latency from this same group.
    screen->source->SetOutputAudioMixerGroup(platform::AudioSystem::Current().mixer().FindGroup("Music"));
    Label(root, "<b>Audio test</b>", {0, -130}, 90, Color::white(), AnchorPreset::TopCenter);

    MakeButton(root, "<", {-420, 560}, {150, 130}, kAccent)->onClick.Add(screen, [screen] {
        screen->PickSong(-1);
    });
    MakeButton(root, ">", {420, 560}, {150, 130}, kAccent)->onClick.Add(screen, [screen] {
        screen->PickSong(1);
    });
    screen->songText = Label(root, "", {0, 560}, 56, Color::white(), AnchorPreset::Center, 640);
    screen->songText->SetShrinkToFit(true);
    platform::Button* play = MakeButton(root, "Play", {0, 380}, {480, 140}, kAccent);
    play->onClick.Add(screen, [screen] { screen->TogglePlay(); });
    // TogglePlay, PickSong and OnRecording rewrite the button's own label to show the playback
    // state.
    screen->playText = play->node()->GetComponentInChildren<platform::Text>(true);

    struct Row {
        const char* name;
        float y, step;
        void (AudioTestScreen::*change)(float);
    };
    // Each step must fit the rounding in its Change method: a tempo step of 0.02 would turn 1.02
    // back into 1.00.
    const Row rows[] = {{"Tempo", 180, 0.05f, &AudioTestScreen::ChangeRate},
                        {"Pitch", 20, 0.05f, &AudioTestScreen::ChangePitch},
                        {"Reverb", -140, 0.1f, &AudioTestScreen::ChangeReverb}};
    for (const Row& r : rows) {
        Label(root, r.name, {-230, r.y}, 52, kMuted, AnchorPreset::Center, 360);
        // The row is captured by value, because the rows array is gone when Build returns.
        MakeButton(root, "-", {120, r.y}, {130, 120}, kAccent)->onClick.Add(screen, [screen, r] {
            (screen->*r.change)(-r.step);
        });
        MakeButton(root, "+", {300, r.y}, {130, 120}, kAccent)->onClick.Add(screen, [screen, r] {
            (screen->*r.change)(r.step);
        });
    }
    screen->valuesText = Label(root, "", {0, -300}, 46, Color::white(), AnchorPreset::Center, 1000);
    screen->figuresText = Label(root, "", {0, -520}, 42, kMuted, AnchorPreset::Center, 1000);
    screen->figuresText->node()->GetComponent<platform::RectTransform>()->sizeDelta = {1000, 220};
    MakeButton(root, "Back", {0, 140}, {360, 120}, kWarn, AnchorPreset::BottomCenter)
        ->onClick.Add(screen, [screen] { screen->OnKeyBack(); });
    // Shows the starting values, since Apply has not run yet.
    screen->ShowValues();
    return root;
}
