// The player's sound and music switches, the home screen's music and the miss effect, on the capture
// device with a fake web transport for song recordings.
#include <gtest/gtest.h>

#include "content/AudioCtrl.h"
#include "content/BgSongSetting.h"
#include "content/SoundFx.h"
#include "content/WebRequest.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/WavCodec.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/storage/PlayerPrefs.h"
#include "support/FakeHttp.h"

using namespace audiotest;
using platform::PlayerPrefs;

namespace {

// The fake transport looks its answer up by this text, so the address in the song and the one the
// constructor registers must be the same.
constexpr const char* kSongUrl = "http://content.test/data/Songs/7Song.mp3";

// The fake transport is built on the base fixture's engine, and the event and clips exist before
// the constructor body runs Start, which hands them to the controller.
struct Sound : AudioFixture {
    FakeHttp http{engine};
    platform::Event<> missTile;  // stands for the play loop's miss event
    // Tests tell the default music from a fetched recording by comparing clip pointers, so the
    // controller must be given this very object.
    AudioClipPtr menuLoop = Constant(0.25f, 4.0, 48000, 2);
    AudioClipPtr missClip = Constant(0.5f, 0.3);
    SoundFx* fx = nullptr;

    // Prefs are wiped before Start, since a switch left off by an earlier test would keep the new
    // controller silent. The recording is served as WAV bytes under an address ending in .mp3.
    Sound() {
        PlayerPrefs::DeleteAll();
        const AudioClipPtr recording = Sine(440, 3.0);
        http.answers[kSongUrl] = FakeHttp::Answer::Ok(platform::WavCodec::Encode(*recording));
        Start();
    }
    ~Sound() override {
        platform::DestroyImmediate(fx->node());  // before the event it listens to goes
        PlayerPrefs::DeleteAll();
    }

    // A fresh controller, as a new start of the game makes one.
    void Start() {
        // Skipped on the first call, when fx is null. On a restart the old controller goes before
        // the new one comes, and the prefs are reloaded so the new one goes by what was stored.
        if (fx) {
            platform::DestroyImmediate(fx->node());
            PlayerPrefs::Reload();
        }
        platform::Node* n = platform::Node::Create("Services");
        // The node stays inactive while the clips and the event are filled in, so the controller
        // finds them set when it is activated.
        n->SetActive(false);
        // Start can run twice in a test, and the second time the fetcher from the first is still
        // there and is used again.
        if (!WebRequest::instance) platform::Node::Create("Web")->AddComponent<WebRequest>();
        fx = n->AddComponent<SoundFx>();
        fx->bgSong = menuLoop;
        fx->missTile = missClip;
        fx->gameMissTile = &missTile;
        n->SetActive(true);
    }
    // An empty mp3 makes a song that has only its MIDI file, for which the default music is
    // expected.
    static SongDataModel Song(int id, const char* mp3) {
        SongDataModel s;
        s.id = id;
        s.songName = "Song";
        s.urlMidiFile = "http://content.test/data/Songs/7Song.mid";
        s.urlSongFile = mp3;
        return s;
    }
    bool MusicPlaying() const { return fx->sourceBG->isPlaying(); }
    const AudioClip* MusicClip() const { return fx->sourceBG->clip().get(); }
};

}  // namespace

// SetEnableSound is static but acts on the live controller: off fades the music out, on starts it
// again without a new PlayBGSong.
TEST_F(Sound, SoundSwitchIsStoredAndSilencesEverythingUntilSwitchedOn) {
    fx->PlayBGSong(AudioClipPtr{});
    ASSERT_TRUE(MusicPlaying());
    SoundFx::SetEnableSound(false);
    // Reading with -1 as the default keeps a key that was never written from passing for a stored
    // 0.
    EXPECT_EQ(PlayerPrefs::GetInt(SoundFx::SOUND_SETTING_OPT, -1), 0);
    engine.RunSeconds(SoundFx::kFadeOutSeconds + 0.1f);
    EXPECT_FALSE(MusicPlaying());

    Start();  // the next start: still off
    EXPECT_FALSE(SoundFx::IsEnableSound());
    fx->PlayBGSong(AudioClipPtr{});
    fx->PlayBGSong(Song(3, ""));
    missTile.Raise();
    // The button has its own audio source yet obeys the same switch. It is asked at the tap, as
    // the same object is silent here and sounds after the switch is turned on.
    auto* click = AudioCtrl::AddTo(platform::Node::Create("Button"), Constant(0.5f, 0.1));
    click->AudioSourceTap();
    EXPECT_FALSE(MusicPlaying());
    EXPECT_FALSE(fx->sourceFx->isPlaying());
    EXPECT_FALSE(click->au_s->isPlaying());

    SoundFx::SetEnableSound(true);
    EXPECT_EQ(PlayerPrefs::GetInt(SoundFx::SOUND_SETTING_OPT, -1), 1);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(MusicClip(), menuLoop.get());
    click->AudioSourceTap();
    EXPECT_TRUE(click->au_s->isPlaying());
}

// The stored value is inverted against the control: 1 under CACHING_BG_SONG means music off and 0
// means on.
TEST_F(Sound, MusicSwitchControlStoresStopsAndShowsItsState) {
    auto* image = platform::Node::Create("Switch")->AddComponent<platform::Image>();
    // Inactive until the image and both sprites are assigned, because the control shows its state
    // on activation, before any tap.
    image->node()->SetActive(false);
    auto* control = image->node()->AddComponent<BgSongSetting>();
    control->img = image;
    control->on = std::make_shared<platform::Sprite>();
    control->off = std::make_shared<platform::Sprite>();
    image->node()->SetActive(true);
    EXPECT_EQ(image->sprite, control->on);
    fx->PlayBGSong(AudioClipPtr{});

    control->OnChangeStateTap();
    EXPECT_EQ(PlayerPrefs::GetInt(SoundFx::CACHING_BG_SONG, -1), 1);
    EXPECT_EQ(image->sprite, control->off);
    engine.RunSeconds(SoundFx::kFadeOutSeconds + 0.1f);
    EXPECT_FALSE(MusicPlaying());
    fx->PlayBGSong(AudioClipPtr{});  // music off: a request plays nothing
    EXPECT_FALSE(MusicPlaying());

    // The second tap brings the music back by itself, with no PlayBGSong after it.
    control->OnChangeStateTap();
    EXPECT_EQ(PlayerPrefs::GetInt(SoundFx::CACHING_BG_SONG, -1), 0);
    EXPECT_EQ(image->sprite, control->on);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(MusicClip(), menuLoop.get());
}

TEST_F(Sound, SongMusicIsFetchedOnceAndNotRestartedWhenAskedAgain) {
    const SongDataModel song = Song(7, kSongUrl);
    fx->PlayBGSong(song);
    // Gives the fake answer time to arrive. The clip then differing from the default loop shows
    // that the recording is what plays.
    engine.RunSeconds(0.2f);
    ASSERT_TRUE(MusicPlaying());
    ASSERT_NE(MusicClip(), menuLoop.get());
    Mix(48000);
    const float heard = fx->sourceBG->time();
    EXPECT_GT(heard, 0.5f);

    fx->PlayBGSong(song);  // back on the home screen with the same song
    engine.Frame();
    // A restart would leave the position near the 480 frames mixed here, far below heard, which is
    // more than half a second.
    Mix(480);
    EXPECT_GE(fx->sourceBG->time(), heard);
    EXPECT_EQ(http.started.size(), 1u);
}

TEST_F(Sound, MidiOnlySongPlaysTheDefaultMusicAndDoesNotRestartItWhenAskedAgain) {
    fx->PlayBGSong(Song(9, ""));
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(MusicClip(), menuLoop.get());
    EXPECT_TRUE(fx->sourceBG->loop());
    EXPECT_TRUE(http.started.empty());
    Mix(48000);
    const float heard = fx->sourceBG->time();
    ASSERT_GT(heard, 0.5f);

    fx->PlayBGSong(Song(9, ""));  // back on the home screen after its result
    engine.Frame();
    Mix(480);
    EXPECT_GE(fx->sourceBG->time(), heard);

    // Once fading out for a run, asking again starts it afresh.
    fx->StopBGSong();
    // The source is still sounding when this request comes, so the controller has to tell music
    // that is playing from the same music on its way out.
    fx->PlayBGSong(Song(9, ""));
    engine.Frame();
    EXPECT_LT(fx->sourceBG->time(), 0.1f);
    EXPECT_TRUE(MusicPlaying());
}

// A run that starts while the recording is still coming must not get the home screen's music over it.
TEST_F(Sound, StopWhileTheRecordingComesKeepsItSilentAndTheNextAskFetchesAgain) {
    // The answer takes half a second, so the stop comes first, and the one second run afterwards
    // covers the moment it would arrive.
    http.answers[kSongUrl].delay = 0.5f;
    const SongDataModel song = Song(7, kSongUrl);
    fx->PlayBGSong(song);
    fx->StopBGSong();
    engine.RunSeconds(1.0f);
    EXPECT_FALSE(MusicPlaying());
    // -1 stands for no song. With the stop having cleared it, the next request for the same song
    // counts as new and starts a second fetch.
    EXPECT_EQ(fx->currentSong, -1);
    fx->PlayBGSong(song);
    EXPECT_EQ(http.started.size(), 2u);
}

TEST_F(Sound, MusicFadesInAndOut) {
    fx->PlayBGSong(AudioClipPtr{});
    EXPECT_FLOAT_EQ(fx->sourceBG->volume(), 0.0f);
    engine.RunSeconds(SoundFx::kFadeInSeconds / 2);
    EXPECT_GT(fx->sourceBG->volume(), 0.1f);
    EXPECT_LT(fx->sourceBG->volume(), fx->musicVolume);
    // Half the fade has already run, so this goes well past its end: the volume must settle at
    // musicVolume and not climb beyond it.
    engine.RunSeconds(SoundFx::kFadeInSeconds);
    EXPECT_FLOAT_EQ(fx->sourceBG->volume(), fx->musicVolume);

    fx->StopBGSong();
    // The song is forgotten at once, while the source plays on until the fade ends.
    EXPECT_EQ(fx->currentSong, -1);
    engine.RunSeconds(SoundFx::kFadeOutSeconds / 2);
    EXPECT_TRUE(MusicPlaying());
    engine.RunSeconds(SoundFx::kFadeOutSeconds);
    EXPECT_FALSE(MusicPlaying());
}

TEST_F(Sound, MissEffectRestartsWhileSoundIsOn) {
    missTile.Raise();
    ASSERT_TRUE(fx->sourceFx->isPlaying());
    // 4800 frames are 0.1 seconds at 48 kHz, so the 0.3 second effect is still sounding when the
    // second miss arrives and has to rewind it.
    Mix(4800);
    EXPECT_GT(fx->sourceFx->time(), 0.05f);
    missTile.Raise();
    engine.Frame();
    EXPECT_LT(fx->sourceFx->time(), 0.05f);
    EXPECT_EQ(fx->sourceFx->clip().get(), missClip.get());
}
