// Piano notes rendered from the soundfont, cached, and loaded by resource path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/WavCodec.h"
#include "platform/audio/desktop/PianoSampleBank.h"

using namespace audiotest;
using platform::AudioResources;
using platform::PianoSampleBank;

namespace {

// The strongest frequency near `expected` (within 6 %), by a fine scan of the windowed spectrum.
double PeakHz(const std::vector<float>& x, int64_t from, int n, int rate, double expected) {
    // Starting best below zero makes even silence return the first candidate, 0.94 of expected,
    // which fails the caller's 1 % tolerance.
    double bestHz = 0, best = -1;
    // For 440 Hz this tries 413.6 to 466.4 Hz in steps of 0.22 Hz, finer than the 2 Hz bins a
    // plain transform of 24000 samples at 48000 Hz would give.
    for (double hz = expected * 0.94; hz <= expected * 1.06; hz += expected * 0.0005) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            // The Hann window falls to zero at both ends, which keeps the cut edges from smearing
            // energy over neighbouring candidates.
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
            const double ph = 2 * M_PI * hz * i / rate;
            re += w * x[from + i] * std::cos(ph);
            im += w * x[from + i] * std::sin(ph);
        }
        if (re * re + im * im > best) best = re * re + im * im, bestHz = hz;
    }
    return bestHz;
}

// The process id keeps test runs side by side apart, but tests in one process share the folder, so
// each clears it before use.
std::string CacheDir() { return testing::TempDir() + "tiles-piano-" + std::to_string(::getpid()); }

}  // namespace

TEST(PianoSampleBank, RendersInTuneWithANaturalDecay) {
    std::filesystem::remove_all(CacheDir());
    PianoSampleBank bank(CacheDir());
    for (int pitch : {57, 69}) {
        auto clip = bank.Get(pitch);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_FLOAT_EQ(clip->length(), 3.0f);
        const auto left = Channel(clip->interleaved());
        const double expected = 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
        EXPECT_NEAR(PeakHz(left, 4800, 24000, 48000, expected), expected, expected * 0.01) << pitch;
        // The tail runs from 2 s to 2.95 s. Leaving out the last 2400 frames keeps the closing
        // fade from passing for natural decay.
        const float attack = Peak(left, 0, 4800), tail = Peak(left, 2 * 48000, 3 * 48000 - 2400);
        EXPECT_GT(attack, 0.1f);
        EXPECT_LT(tail, attack * 0.5f);
        EXPECT_EQ(left.back(), 0.0f);  // faded, no click at the end
    }
    EXPECT_EQ(bank.rendered(), 2);
    EXPECT_FALSE(bank.Get(20));
    EXPECT_FALSE(bank.Get(109));
}

// Loudness of a note as a mono device plays it: RMS over its first half second, in dB.
double BodyDb(const platform::AudioClip& clip) {
    const auto& x = clip.interleaved();
    const int ch = clip.channels();
    const size_t frames = std::min(x.size() / ch, static_cast<size_t>(clip.frequency() / 2));
    double sum = 0;
    for (size_t f = 0; f < frames; ++f) {
        // Averaging the channels before squaring is what makes this a mono measure: parts of
        // opposite sign cancel. A steady 0.5 gives 10 * log10(0.25), about -6 dB.
        double m = 0;
        for (int c = 0; c < ch; ++c) m += x[f * ch + c];
        m /= ch;
        sum += m * m;
    }
    return 10 * std::log10(sum / static_cast<double>(frames));
}

// The soundfont's top notes are far quieter than its middle; the game's melodies must not sit under
// their bass. Both the samples the build ships and the ones rendered on the fly are levelled.
TEST(PianoSampleBank, NotesAreEvenlyLoudAcrossTheKeyboardAndNeverClip) {
    PianoSampleBank bank("");
    const std::string shipped = std::filesystem::path(TILES_BINARY).parent_path().string() + "/assets/Piano/";
    for (bool fromBuild : {false, true}) {
        double quietest = 0, loudest = -200;
        for (int pitch : {36, 48, 60, 72, 84, 96}) {
            platform::AudioClipPtr clip;
            if (fromBuild) {
                auto decoded = platform::AudioDecoders::DecodeFile(shipped + std::to_string(pitch) + ".ogg");
                ASSERT_TRUE(decoded) << decoded.error();
                clip = *decoded;
            } else {
                auto rendered = bank.Render(pitch);
                ASSERT_TRUE(rendered) << rendered.error();
                clip = *rendered;
            }
            const double db = BodyDb(*clip);
            quietest = std::min(quietest, db);
            loudest = std::max(loudest, db);
            EXPECT_LT(Peak(clip->interleaved()), 0.95f) << pitch << (fromBuild ? " shipped" : " rendered");
        }
        EXPECT_LT(loudest - quietest, 3.0) << (fromBuild ? "shipped" : "rendered");
        // The spread alone would pass if the notes were all equally faint, so the quietest needs a
        // floor too.
        EXPECT_GT(quietest, -22.0) << (fromBuild ? "shipped" : "rendered");
    }
}

TEST(PianoSampleBank, LaterRunsReadTheCacheAndRepairADamagedFile) {
    std::filesystem::remove_all(CacheDir());
    PianoSampleBank first(CacheDir());
    auto rendered = first.Get(60);
    ASSERT_TRUE(rendered);
    // A new bank on the same folder stands for a later run: its rendered() count starts at zero,
    // so zero after Get shows the note came from disk. Equal samples mean the cache loses nothing.
    PianoSampleBank second(CacheDir());
    auto cached = second.Get(60);
    ASSERT_TRUE(cached);
    EXPECT_EQ(second.rendered(), 0);
    EXPECT_EQ(cached->interleaved(), rendered->interleaved());

    // The unnamed stream closes at the end of this statement, so the damage is on disk before the
    // next bank reads it.
    std::ofstream(second.CachePath(60), std::ios::binary | std::ios::trunc) << "garbage";
    PianoSampleBank third(CacheDir());
    auto repaired = third.Get(60);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(third.rendered(), 1);
    EXPECT_EQ(repaired->interleaved(), rendered->interleaved());
    std::filesystem::remove_all(CacheDir());
}

TEST(PianoSampleBank, MissingSoundFontGivesNoSample) {
    PianoSampleBank bank("", "/nonexistent/font.sf2");
    EXPECT_FALSE(bank.Get(60));
    EXPECT_FALSE(bank.Get(61));
}

TEST(AudioResources, PianoPathsByMidiPitch) {
    auto clip = AudioResources::Load("Piano/60");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Piano/60");
    EXPECT_EQ(AudioResources::Load("Piano/60"), clip);  // kept, not loaded again
    EXPECT_EQ(platform::Resources::Load<platform::AudioClip>("Piano/60"),
              clip);  // the shared front gives the same clip
    // These names fail for different reasons: the pitch is off the keyboard, not a number,
    // followed by other text, absent or negative, or the folder is another. A parser that stops at
    // the first non-digit would take 60x for 60.
    for (const char* none : {"Piano/5", "Piano/abc", "Piano/60x", "Piano/", "Piano/-1", "Drums/60"})
        EXPECT_FALSE(AudioResources::Load(none)) << none;
}

TEST(AudioResources, FilesUnderTheAssetRootStayInside) {
    const std::string root = testing::TempDir() + "tiles-assets-" + std::to_string(::getpid());
    std::filesystem::create_directories(root + "/Sounds");
    std::ofstream(root + "/Sounds/miss.wav", std::ios::binary)
        << platform::WavCodec::Encode(*Constant(0.5f, 0.1));
    // This file really exists, so the refusal of ../outside below comes from the path leaving the
    // root, not from a missing file.
    std::ofstream(testing::TempDir() + "outside.wav", std::ios::binary)
        << platform::WavCodec::Encode(*Constant(0.5f, 0.1));
    AudioResources::SetAssetRoot(root);
    auto clip = AudioResources::Load("Sounds/miss");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 4800);
    EXPECT_FALSE(AudioResources::Load("../outside"));
    EXPECT_FALSE(AudioResources::Load("/etc/passwd"));
    EXPECT_FALSE(AudioResources::Load("Sounds/none"));
    // The root is set for the whole process, so it must not go on naming the folder removed next.
    AudioResources::SetAssetRoot("");
    std::filesystem::remove_all(root);
}
