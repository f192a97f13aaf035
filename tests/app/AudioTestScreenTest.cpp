// The developers' audio test screen over the booted game: a built-in recording plays through the
// music group, and tempo, pitch and reverb reach the source and the mixer while it plays.
#include <gtest/gtest.h>

#include "content/TestTool.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Canvas.h"
#include "platform/render/Text.h"
#include "support/BootedGame.h"
#include "ui/SceneConstant.h"
#include "ui/audiotest/AudioTestScreen.h"
#include "ui/widgets/Button.h"

// Follows one visit to the screen from entry to exit, because the settings it changes live in a
// mixer that outlasts the screen. RunSeconds lets the game process each screen change before the
// test looks at the result.
TEST_F(BootedGame, AudioTestScreenPlaysARecordingAndChangesItLive) {
    h->engine.RunSeconds(1.5f);
    ASSERT_EQ(Screen(), SceneConstant::Songlist);
    platform::ScreenManager::Instance()->Screen(AudioTestScreen::Name);
    h->engine.RunSeconds(0.5f);
    ASSERT_EQ(Screen(), AudioTestScreen::Name);
    auto* screen = dynamic_cast<AudioTestScreen*>(platform::ScreenManager::Instance()->screenController());
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->songs.empty());
    // The screen plays recordings, so a listed song without a song file address would be an entry
    // that cannot play.
    for (const SongDataModel& s : screen->songs)
        EXPECT_FALSE(s.urlSongFile.get().empty()) << s.songName.get();

    screen->TogglePlay();
    h->engine.RunSeconds(1.0f);
    ASSERT_TRUE(screen->source->isPlaying());
    EXPECT_EQ(screen->playText->text(), "Stop");
    screen->ChangeRate(0.25f);
    screen->ChangeRate(5.0f);  // held to 2
    // A step down of 0.2 from the resting 1.0 gives the 0.8 read from the mixer below.
    screen->ChangePitch(-0.2f);
    screen->ChangeReverb(0.3f);
    EXPECT_FLOAT_EQ(screen->source->pitch(), 2.0f);
    // Held by reference, so the reads after leaving look at the same mixer the screen changed.
    platform::AudioMixer& mixer = platform::AudioSystem::Current().mixer();
    // GetFloat reports through v, which is reused. Each expected value differs from the one before
    // it (0, 0.8, 0.3, 1, 0), so a read that left v untouched would fail.
    float v = 0;
    mixer.GetFloat("MyPitch", v);
    EXPECT_FLOAT_EQ(v, 0.8f);
    mixer.GetFloat("MusicReverb", v);
    EXPECT_FLOAT_EQ(v, 0.3f);
    h->engine.RunSeconds(0.2f);
    EXPECT_NE(screen->Figures().find("Voices "), std::string::npos);
    EXPECT_NE(screen->Figures().find("Underruns 0"), std::string::npos);
    Keep("audio-test.png");

    // Leaving gives the run back its mixer as it was.
    screen->OnKeyBack();
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), SceneConstant::Songlist);
    mixer.GetFloat("MyPitch", v);
    EXPECT_FLOAT_EQ(v, 1.0f);
    mixer.GetFloat("MusicReverb", v);
    EXPECT_FLOAT_EQ(v, 0.0f);
}

// Click drives the button's handler directly, with no touch position involved. The panel must also
// hide itself, or it would stay in front of the screen it opened.
TEST_F(BootedGame, TestPanelOpensTheAudioTestScreen) {
    h->engine.RunSeconds(1.5f);
    ASSERT_EQ(Screen(), SceneConstant::Songlist);
    platform::Node* canvas = platform::Node::Create("PanelCanvas");
    canvas->AddComponent<platform::Canvas>()->sortingOrder = 50;
    TestTool* tool = TestTool::CreatePanel(canvas);
    TestTool::Open();
    platform::Node* button = tool->root->Find("AudioTest");
    ASSERT_NE(button, nullptr);
    button->GetComponent<platform::Button>()->Click();
    h->engine.RunSeconds(0.5f);
    EXPECT_EQ(Screen(), AudioTestScreen::Name);
    EXPECT_FALSE(tool->root->activeSelf());
}
