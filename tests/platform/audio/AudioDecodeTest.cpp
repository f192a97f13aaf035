// Reading sound files: WAV both ways, MP3 and Ogg Vorbis made at test time by lame and oggenc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/WavCodec.h"

using namespace audiotest;
using platform::AudioDecoders;
using platform::WavCodec;
using platform::WavSampleFormat;

namespace {

std::string TempPath(const std::string& name) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    return testing::TempDir() + "tiles-decode-" + std::to_string(::getpid()) + "-" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A 1 s 440 Hz tone at 44.1 kHz written as WAV, then encoded by an outside tool.
std::string Encoded(const std::string& ext, const std::string& command) {
    auto tone = Sine(440.0, 1.0, 44100, 2);
    const std::string wav = TempPath("tone.wav"), out = TempPath("tone." + ext);
    WriteFile(wav, WavCodec::Encode(*tone));
    // Clears an earlier result, so an encoder that fails can't pass by leaving an old file to be
    // read.
    std::filesystem::remove(out);
    std::string cmd = command;
    // The command must hold both IN and OUT: replace throws when find comes back with npos.
    cmd.replace(cmd.find("IN"), 2, wav);
    cmd.replace(cmd.find("OUT"), 3, out);
    cmd += " >/dev/null 2>&1";
    // A failed expectation doesn't stop the function. If the tool is missing, the caller gets an
    // empty string and fails at decoding as well.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadFile(out);
}

}  // namespace

TEST(WavCodec, RoundTripsBothFormats) {
    for (auto format : {WavSampleFormat::Pcm16, WavSampleFormat::Float32})
        for (int channels : {1, 2}) {
            auto tone = Sine(1000.0, 0.1, 22050, channels);
            auto back = WavCodec::Decode(WavCodec::Encode(*tone, format), "t");
            ASSERT_TRUE(back) << back.error();
            EXPECT_EQ((*back)->channels(), channels);
            EXPECT_EQ((*back)->frequency(), 22050);
            ASSERT_EQ((*back)->samples(), tone->samples());
            // 16-bit samples may be off by one quantization step, about 0.00003, while floats must
            // come back exactly.
            const float tolerance = format == WavSampleFormat::Pcm16 ? 1.0f / 32767 : 0.0f;
            // The stride is odd, so in a stereo clip the checked samples alternate between left
            // and right.
            for (size_t i = 0; i < tone->interleaved().size(); i += 97)
                EXPECT_NEAR((*back)->interleaved()[i], tone->interleaved()[i], tolerance);
        }
}

TEST(WavCodec, BadFilesGiveReasonsNotCrashes) {
    const std::string good = WavCodec::Encode(*Constant(0.5f, 0.01));
    struct Case {
        std::string bytes;
        std::string reason;
    };
    // The RIFF header takes 12 bytes and the fmt chunk 24 (8 of header, 16 of body), so a cut at
    // 36 ends right before the data chunk.
    std::string noData = good.substr(0, 36);
    std::string badFormat = good;
    // Byte 20 is the low byte of the little-endian format tag. Below, byte 34 is that of the bits
    // per sample and byte 22 that of the channel count.
    badFormat[20] = 7;  // not PCM or float
    std::string badBits = good;
    badBits[34] = 12;
    std::string zeroChannels = good;
    zeroChannels[22] = 0;
    // The bare RIFF header is built with an explicit length because its zero bytes would end a
    // plain C string. The cut at 30 leaves 10 of the 16 bytes in the fmt body.
    for (const Case& c :
         {Case{"", "not a RIFF/WAVE"}, Case{std::string("RIFF\0\0\0\0WAVE", 12), "no fmt chunk"},
          Case{noData, "no data chunk"}, Case{badFormat, "unsupported sample format"},
          Case{badBits, "unsupported bits"}, Case{zeroChannels, "unsupported channel count"},
          Case{good.substr(0, 30), "fmt chunk too short"}}) {
        auto r = WavCodec::Decode(c.bytes, "x");
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
    }
    // A data chunk cut short keeps the whole frames it has.
    auto cut = WavCodec::Decode(good.substr(0, good.size() - 3), "x");
    ASSERT_TRUE(cut);
    // A frame here is 2 bytes, so losing 3 bytes removes one frame and breaks another: 478 of 480
    // are left.
    EXPECT_EQ((*cut)->samples(), 480 - 2);
}

TEST(Mp3Decoder, DecodesGaplessAndInTune) {
    const std::string mp3 = Encoded("mp3", "lame --quiet -b 128 IN OUT");
    auto clip = AudioDecoders::DecodeBytes(mp3, "tone");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ((*clip)->channels(), 2);
    EXPECT_EQ((*clip)->frequency(), 44100);
    EXPECT_EQ((*clip)->samples(), 44100);  // the encoder's delay and padding are cut
    const auto left = Channel((*clip)->interleaved());
    // The window stays clear of both ends of the clip, where the encoder may distort the tone.
    EXPECT_NEAR(ZeroCrossingHz(left, 2000, 40000, 44100), 440.0, 0.5);
    // Sample-aligned with the source: the best match of the tone is at no offset.
    int bestLag = 99;
    double bestErr = 1e30;
    // One period of 440 Hz is about 100 frames, so within 20 frames either way only one lag can
    // line up. The reads stay between 1980 and 6019, inside the clip.
    for (int lag = -20; lag <= 20; ++lag) {
        double err = 0;
        for (int i = 2000; i < 6000; ++i) {
            // Compares against the source tone computed afresh, at its amplitude of 0.5. The lag
            // with the smallest sum of squared differences wins.
            const double d = left[i + lag] - 0.5 * std::sin(2 * M_PI * 440 * i / 44100.0);
            err += d * d;
        }
        if (err < bestErr) bestErr = err, bestLag = lag;
    }
    EXPECT_EQ(bestLag, 0);
}

TEST(Mp3Decoder, DamagedFilesFail) {
    const std::string mp3 = Encoded("mp3", "lame --quiet -b 128 IN OUT");
    EXPECT_FALSE(AudioDecoders::DecodeBytes(mp3.substr(0, 3), "x"));
    // An ID3 header whose size field is zero, so the audio should start right after these 10
    // bytes. The filler has no 0xFF byte, which every MP3 frame header starts with, so no frame
    // can be found.
    std::string tagThenNoise("ID3\x04\0\0\0\0\0\0", 10);
    tagThenNoise.append(5000, '\x55');
    EXPECT_FALSE(AudioDecoders::DecodeBytes(tagThenNoise, "x"));
    // Cut in half: the first half still plays.
    auto half = AudioDecoders::DecodeBytes(mp3.substr(0, mp3.size() / 2), "x");
    ASSERT_TRUE(half) << half.error();
    // At a constant bit rate half the bytes hold about half of the one second tone. The wide
    // bounds leave room for the frame broken by the cut and for the encoder's delay.
    EXPECT_GT((*half)->length(), 0.3f);
    EXPECT_LT((*half)->length(), 0.7f);
}

TEST(VorbisDecoder, DecodesOgg) {
    const std::string ogg = Encoded("ogg", "oggenc -Q -q 3 IN -o OUT");
    auto clip = AudioDecoders::DecodeBytes(ogg, "tone");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ((*clip)->samples(), 44100);
    EXPECT_NEAR(ZeroCrossingHz(Channel((*clip)->interleaved()), 2000, 40000, 44100), 440.0, 0.5);
    // The first four bytes match the Ogg page signature, but the zeros after them hold no Vorbis
    // stream, so recognising the format isn't enough to succeed.
    EXPECT_FALSE(AudioDecoders::DecodeBytes("OggS" + std::string(100, '\0'), "x"));
}

TEST(AudioDecoders, UnknownBytesAndMissingFiles) {
    // Text matches no known signature, and the error must say so instead of blaming one particular
    // decoder.
    auto r = AudioDecoders::DecodeBytes("hello, world", "x");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("unknown sound format"), std::string::npos);
    // A file that can't be opened is reported through the result, like bad bytes.
    EXPECT_FALSE(AudioDecoders::DecodeFile("/nonexistent/file.wav"));
}
