// The recording player and the note sample player on the capture device.
#include <gtest/gtest.h>

#include <set>

#include "gameplay/chart/NoteStore.h"
#include "gameplay/sound/AudioPlayer.h"
#include "gameplay/sound/SoundFontPlayer.h"
#include "gameplay/tiles/TileShort.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/core/Random.h"

using namespace audiotest;

namespace {

// A player and its audio source on one node, linked by hand as a scene would do it.
struct MusicFixture : AudioFixture {
    AudioPlayer* player = nullptr;
    AudioSource* source = nullptr;
    MusicFixture() {
        source = Source(nullptr, "Music");
        player = source->node()->AddComponent<AudioPlayer>();
        player->source = source;
    }
    // Reads the mixer parameter that the player sets to counter the pitch change of a faster
    // source. The expectation inside fails if the mixer has no parameter of that name.
    float MyPitch() {
        float v = 0;
        EXPECT_TRUE(audio.mixer().GetFloat("MyPitch", v));
        return v;
    }
};

}  // namespace

// The source runs at the speed itself, and the mixer gets 1 / speed but no less than 0.6. Speed
// 1.2 gives 0.833, while 2.0 would give 0.5 and 3.0 would give 0.333, so both end at 0.6.
TEST_F(MusicFixture, ScaleSetsRateAndHoldsTheKeyDownToSixTenths) {
    struct Case {
        float speed, myPitch;
    };
    for (const Case c : {Case{2.0f, 0.6f}, Case{1.2f, 1.0f / 1.2f}, Case{1.0f, 1.0f}, Case{3.0f, 0.6f}}) {
        player->Scale(c.speed);
        EXPECT_FLOAT_EQ(player->scale, c.speed);
        EXPECT_FLOAT_EQ(source->pitch(), c.speed);
        EXPECT_NEAR(MyPitch(), c.myPitch, 1e-6) << "speed " << c.speed;
    }
}

TEST_F(MusicFixture, SeekAcceptsTheClipsLengthAndIgnoresBeyondOrWithoutClip) {
    player->Seek(1.0f);  // no clip: nothing
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    player->OnInit(Constant(0.1f, 2.0));
    struct Case {
        float seek, expected;
    };
    // The cases run in order on one source, since a refused seek leaves the previous position:
    // 2.01 is past the 2 s clip and stays at 2.0, and 9.0 stays at the 0.25 set just before it.
    for (const Case c :
         {Case{1.5f, 1.5f}, Case{2.0f, 2.0f}, Case{2.01f, 2.0f}, Case{0.25f, 0.25f}, Case{9.0f, 0.25f}}) {
        player->Seek(c.seek);
        EXPECT_NEAR(source->time(), c.expected, 1e-4) << "seek " << c.seek;
    }
}

TEST_F(MusicFixture, PlayStartsFromTheSeekAndPauseHolds) {
    player->OnInit(Ramp(48000));
    player->Seek(0.5f);
    player->Play();
    // 4800 frames at 48000 a second are 0.1 s, so playback from 0.5 reaches about 0.6.
    Mix(4800);
    EXPECT_NEAR(source->time(), 0.6f, 0.005f);
    player->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Clear has to drop the clip from both the source and the player, which each hold a reference.
    player->Clear();
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_EQ(player->clip, nullptr);
}

namespace {

// A sampler with its voices on the capture device. The base class is constructed before the
// members, so the audio set-up exists when the sampler's node is created.
struct SamplerFixture : AudioFixture {
    SoundFontPlayer* sampler = platform::Node::Create("SoundFont")->AddComponent<SoundFontPlayer>();
    // Index i holds the clip of pitch 60 + i, which lets tests recognise a voice's note by its
    // clip.
    std::vector<AudioClipPtr> clips;
    // A distinct clip per pitch, long enough to ring through the test.
    void LoadPitches(int n) {
        // Fills the sampler's clip table directly, so these tests do not depend on real samples or
        // on OnNoteParsed.
        for (int p = 0; p < n; ++p) {
            clips.push_back(Constant(0.01f, 5.0));
            sampler->dic_clip[60 + p] = clips.back();
        }
    }
    int Playing() const {
        int n = 0;
        for (AudioSource* s : sampler->aus) n += s->isPlaying();
        return n;
    }
};

// The notes of the hand-made rows, alive for the whole test program.
NoteRef Note(uint8_t pitch, float time, float volume = 0.5f) {
    static NoteStore store;
    NoteData* n = store.Add();
    n->pitch = pitch;
    n->timeAppear = time;
    n->volume = volume;
    return n;
}

}  // namespace

// The delay is the distance from the row's time divided by the speed: 0.12 / 1.2 = 0.1. The
// distance has no sign, so a note 0.2 s before its row at speed 2 also waits 0.1 s.
TEST(SoundFontPlayer, NoteDelayIsTheOffsetInTheRowOverTheSpeed) {
    NoteGroup row(true);
    row.timeAppearGroup = 10.0f;
    struct Case {
        float time, speed;
        double delay;
    };
    for (const Case c :
         {Case{10.0f, 1.2f, 0.0}, Case{10.12f, 1.2f, 0.1}, Case{10.5f, 1.0f, 0.5}, Case{9.8f, 2.0f, 0.1}})
        EXPECT_NEAR(SoundFontPlayer::NoteDelay(*Note(60, c.time), row, c.speed), c.delay, 1e-5) << c.time;
}

TEST_F(SamplerFixture, MakesSixteenNamedVoices) {
    ASSERT_EQ(sampler->aus.size(), 16u);
    EXPECT_EQ(sampler->node()->childCount(), 16u) << "the template is gone";
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(sampler->aus[i]->node()->name, std::to_string(i));
}

TEST_F(SamplerFixture, TappedRowPlaysItsNotesAsAnArpeggio) {
    LoadPitches(3);
    platform::Node* n = platform::Node::Create("tile");
    auto* tile = n->AddComponent<TileShort>();
    NoteGroup row(true);
    row.timeAppearGroup = 10.0f;
    row.notes->push_back(Note(60, 10.0f, 0.5f));
    row.notes->push_back(Note(61, 10.12f, 0.25f));
    row.mainNote = row.notes->front();
    tile->noteData = &row;
    // The captured signal is indexed from the first frame ever mixed, so the position before the
    // tap is the base for the checks below.
    const int64_t taken = capture.framesMixed();
    // Without a controller the speed factor is 1: the second note 0.12 s late.
    TileData::OnTileTapped.Raise(*tile);
    EXPECT_EQ(Playing(), 2);
    Mix(48000);
    const auto left = Left();
    EXPECT_EQ(FirstAbove(left, 0.0f), taken);
    EXPECT_NEAR(left[taken + 10], 0.005f, 1e-6);
    // The clips are constant at 0.01, so volumes 0.5 and 0.25 give levels of 0.005 and 0.0025. The
    // second joins after 0.12 * 48000 = 5760 frames; the checks ten frames either side bracket
    // that point.
    EXPECT_NEAR(left[taken + 5760 + 10], 0.005f + 0.0025f, 1e-6);
    EXPECT_NEAR(left[taken + 5760 - 10], 0.005f, 1e-6);
}

// One millisecond is 48 frames, and a delay of up to that length is skipped. The 1.1 ms note
// begins near frame 53, so frame 40 holds one clip at 0.01 and frame 60 both at 0.02.
TEST_F(SamplerFixture, ADelayOfOneMillisecondStartsAtOnce) {
    LoadPitches(2);
    const int64_t taken = capture.framesMixed();
    sampler->PlaySound(60, 0, 1.0f, 0.001);
    sampler->PlaySound(61, 0, 1.0f, 0.0011);
    Mix(4800);
    const auto left = Left();
    EXPECT_NEAR(left[taken], 0.01f, 1e-6);
    EXPECT_NEAR(left[taken + 60], 0.02f, 1e-6) << "just over a millisecond waits for it";
    EXPECT_NEAR(left[taken + 40], 0.01f, 1e-6);
}

TEST_F(SamplerFixture, SeventeenthNoteTakesOverARandomVoice) {
    LoadPitches(17);
    // A fixed seed makes the choice of voice repeatable.
    platform::Random::InitState(5);
    for (int p = 0; p < 16; ++p) sampler->PlaySound(60 + p, 0, 1.0f, 0);
    EXPECT_EQ(Playing(), 16);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(sampler->aus[i]->clip(), clips[i]) << "free voices in order";
    // Pitch 76 maps to clips[16], the one clip that no voice holds yet.
    sampler->PlaySound(76, 0, 1.0f, 0);
    EXPECT_EQ(Playing(), 16);
    int stolen = 0;
    std::set<AudioClipPtr> still;
    for (AudioSource* s : sampler->aus) {
        stolen += s->clip() == clips[16];
        still.insert(s->clip());
    }
    EXPECT_EQ(stolen, 1);
    // The clips are distinct, so sixteen different ones across sixteen voices means fifteen
    // survivors plus the new note.
    EXPECT_EQ(still.size(), 16u) << "exactly one earlier note was cut";
}

TEST_F(SamplerFixture, SilentAndUnknownRowsPlayNothing) {
    LoadPitches(1);
    sampler->dic_clip[70] = nullptr;  // a pitch whose sample was not found
    platform::Node* n = platform::Node::Create("tile");
    auto* tile = n->AddComponent<TileShort>();
    NoteGroup silent(true), recording(false), missing(true);
    missing.notes->push_back(Note(70, 0));
    missing.notes->push_back(Note(99, 0));
    // Four ways to have nothing to play: no row, a row with an empty notes list, a recording row,
    // and a row whose pitches have a null clip (70) or no entry at all (99).
    const NoteGroup* rows[] = {nullptr, &silent, &recording, &missing};
    for (const NoteGroup* row : rows) {
        tile->noteData = row;
        TileData::OnTileTapped.Raise(*tile);
        EXPECT_EQ(Playing(), 0);
    }
}

TEST_F(SamplerFixture, ChartAnnouncementLoadsEachPitchOnce) {
    std::vector<NoteGroup> rows;
    rows.emplace_back(true);
    rows.back().notes->push_back(Note(60, 0));
    rows.back().notes->push_back(Note(64, 0));
    rows.emplace_back(false);  // recording mode row: no notes list
    rows.emplace_back(true);
    rows.back().notes->push_back(Note(60, 1));
    rows.back().notes->push_back(Note(5, 1));  // below the piano
    sampler->OnNoteParsed(rows);
    // The size is checked before the lookups because indexing dic_clip can add an entry. Pitch 60
    // occurs in two rows but counts once, which leaves 60, 64 and 5.
    EXPECT_EQ(sampler->dic_clip.size(), 3u);
    EXPECT_NE(sampler->dic_clip[60], nullptr);
    EXPECT_NE(sampler->dic_clip[64], nullptr);
    EXPECT_TRUE(sampler->dic_clip.contains(5));
    // A pitch without a sample keeps a null entry, and playback has to cope with that.
    EXPECT_EQ(sampler->dic_clip[5], nullptr);
}
