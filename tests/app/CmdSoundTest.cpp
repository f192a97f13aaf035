// `tiles sound` end to end, writing WAV files instead of using a sound card.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/audio/WavCodec.h"
#include "platform/serial/Json.h"
#include "support/JsonText.h"
#include "support/RunTiles.h"

namespace {

// Standard output and error together, as a person sees them.
using RunResult = TilesRun;

TilesRun Tiles(const std::string& args) {
    TilesRun r = RunTiles(args);
    // Tests look for error messages in `out` because of this. Anything a successful run prints as
    // an error also ends up in the text that is parsed as JSON.
    r.out += r.err;
    return r;
}

struct CmdSound : testing::Test {
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the name, so TearDown has to empty it for the next.
    std::string dir = testing::TempDir() + "tiles-cmdsound-" + std::to_string(::getpid());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Args(const std::string& rest) { return "--data-dir " + dir + " sound " + rest; }
};

}  // namespace

TEST_F(CmdSound, ChordToWav) {
    const std::string wav = dir + "/chord.wav";
    RunResult r = Tiles(Args("--chord 60,64,67 --spread 0.1 --out " + wav + " --json"));
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = testjson::Parse(r.out);
    EXPECT_EQ(j["device"], "capture");
    EXPECT_EQ(j["chord"], platform::Json::array({60, 64, 67}));
    // Guards against a run that succeeds but writes silence.
    EXPECT_GT(j["peak"].get<double>(), 0.1);
    auto clip = platform::AudioDecoders::DecodeFile(wav);
    ASSERT_TRUE(clip) << clip.error();
    // The last note starts at 0.2 s and sounds for over 2 s.
    EXPECT_GT((*clip)->length(), 2.2f);
    // The upper bound catches a capture that runs on long after the notes have died away.
    EXPECT_LT((*clip)->length(), 4.0f);
}

// Notes that sound together are turned down by the master where they would pass full scale.
TEST_F(CmdSound, ChordsDoNotClip) {
    // Three, four and six notes at once: the more notes add up, the more the master has to turn
    // them down.
    for (const char* chord : {"60,64,67", "40,47,52,55", "36,48,60,72,84,96"}) {
        const std::string wav = dir + "/chord.wav";
        RunResult r = Tiles(Args(std::string("--chord ") + chord + " --out " + wav + " --json"));
        ASSERT_EQ(r.code, 0) << r.out;
        const double peak = testjson::Parse(r.out)["peak"].get<double>();
        // The small allowance covers float rounding at the 0.98 ceiling.
        EXPECT_LE(peak, 0.98 + 1e-6) << chord;
        // The lower bound makes sure the chord is turned down and not all but muted.
        EXPECT_GT(peak, 0.3) << chord;
    }
}

TEST_F(CmdSound, FileAtRateHoldsTheKey) {
    // 2 s of 440 Hz, played at 1.5: about 1.33 s out, still 440 Hz.
    std::vector<float> v(96000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
    const std::string in = dir + "/tone.wav", wav = dir + "/fast.wav";
    std::ofstream(in, std::ios::binary) << platform::WavCodec::Encode(v.data(), 96000, 1, 48000);
    RunResult r = Tiles(Args(in + " --rate 1.5 --out " + wav + " --json"));
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = testjson::Parse(r.out);
    // The key is checked through the reported pitch factor: 1 / 1.5 = 0.6667 cancels the rise in
    // pitch that playing 1.5 times as fast would bring.
    EXPECT_NEAR(j["myPitch"].get<double>(), 0.6667, 1e-3);
    auto clip = platform::AudioDecoders::DecodeFile(wav);
    ASSERT_TRUE(clip);
    // 2 s / 1.5 = 1.33 s; the wide tolerance leaves room for extra sound or silence at the ends.
    EXPECT_NEAR((*clip)->length(), 1.33, 0.3);
}

TEST_F(CmdSound, BadInputFailsWithAMessage) {
    struct Case {
        std::string args, message;
    };
    // The two pitch cases differ: 200 is outside the MIDI range of 0 to 127, while 5 is a valid
    // pitch that has no piano sample.
    for (const Case& c : {Case{"", "give a FILE"}, Case{"--chord 60,abc --out x.wav", "not a MIDI pitch"},
                          Case{"--chord 200 --out x.wav", "not a MIDI pitch"},
                          Case{"--chord 5 --out x.wav", "no piano sample for pitch 5"},
                          Case{"/nonexistent.mp3 --out x.wav", "cannot open"},
                          Case{"--chord 60 --rate 0 --out x.wav", "--rate"}}) {
        RunResult r = Tiles(Args(c.args));
        EXPECT_NE(r.code, 0) << c.args;
        // `out` also holds the error output here, so the message may be on either stream.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
    }
    EXPECT_EQ(Tiles("sound --help").code, 0);
}
