// Mixer cost per 256-frame block at 48 kHz (one recording through the key-holding stage at rate 1.5
// plus 16 piano voices), and MP3 decoding speed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioCommand.h"
#include "platform/audio/MixerCore.h"
#include "platform/audio/WavCodec.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/audio/desktop/Mp3Decoder.h"

using namespace platform;

namespace {

// Fills an interleaved stereo buffer with the same sample on both channels: a sine plus its third
// harmonic at 0.3 of the strength. The sum stays below 0.3 * 1.3 = 0.39, so one tone alone cannot
// clip. 3 s at 48000 gives 144,000 frames, or 288,000 floats.
AudioClipPtr Tone(double hz, double seconds, int rate) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> v(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate) +
                                                            0.3 * std::sin(6 * M_PI * hz * i / rate));
    return AudioClip::Create("tone", 2, rate, std::move(v));
}

// Numbers commands from one counter that lives as long as the process. The library may run a
// benchmark function more than once, so a later core can start at a number above 1. The command
// comes by value, so the caller's copy keeps its old seq.
void Send(MixerCore& core, AudioCommand c) {
    static uint64_t seq = 1;
    c.seq = seq++;
    core.Push(c);
}

void BM_MixMusicThroughPitchStagePlus16Voices(benchmark::State& state) {
    InstallDesktopAudio("");
    MixerCore core(48000, MixerLayout::Default());
    auto music = Tone(220.0, 120.0, 44100);  // an MP3's usual rate, so the voice resamples
    auto note = Tone(440.0, 3.0, 48000);
    // The command holds a raw clip pointer, so music and note must keep owning the clips while the
    // core renders.
    auto set = [&](AudioCommandKind k, int voice, double value = 0, int index = 0,
                   const AudioClip* clip = nullptr) {
        AudioCommand c;
        c.kind = k;
        c.voice = static_cast<uint16_t>(voice);
        c.value = value;
        c.index = index;
        c.clip = clip;
        Send(core, c);
    };
    set(AudioCommandKind::SetClip, 0, 0, 0, music.get());
    set(AudioCommandKind::SetGroup, 0, 0, 1);
    set(AudioCommandKind::SetPitch, 0, 1.5);
    set(AudioCommandKind::Play, 0);
    // Undoes the pitch change of playing voice 0 at 1.5: 220 Hz would sound at 330 Hz, and 330 *
    // (1 / 1.5) is 220 again.
    AudioCommand p;
    p.kind = AudioCommandKind::SetParam;
    p.index = 0;  // MyPitch
    p.value = 1 / 1.5;
    Send(core, p);
    // Rates run from 1.05 to 1.80, so no two voices step through the shared clip alike. They loop
    // because a 3 s note at 1.80 ends after about 1.7 s, and a finished voice would make later
    // blocks cheaper.
    for (int v = 1; v <= 16; ++v) {
        set(AudioCommandKind::SetClip, v, 0, 0, note.get());
        set(AudioCommandKind::SetGroup, v, 0, 2);
        set(AudioCommandKind::SetPitch, v, 1.0 + v * 0.05);
        set(AudioCommandKind::SetLoop, v, 1);
        set(AudioCommandKind::Play, v);
    }
    core.Publish();
    constexpr int kFrames = 256;
    std::vector<float> out(kFrames * 2);
    // 200 blocks are 51,200 frames, a little over one second of output.
    for (int i = 0; i < 200; ++i) core.Render(out.data(), kFrames);  // past the stage's fill-up
    for (auto _ : state) {
        core.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // A block lasts 256 / 48000 s, about 5.33 ms. The rate flag turns the counter into iterations
    // * blockSeconds / 100 / elapsed, and the invert flag flips it to 100 * time per block /
    // blockSeconds. A block mixed in 53.3 us therefore shows as 1.
    const double blockSeconds = kFrames / 48000.0;
    // Share of the block's own duration spent mixing it, in percent.
    state.counters["budget_pct"] = benchmark::Counter(
        blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixMusicThroughPitchStagePlus16Voices)->Unit(benchmark::kMicrosecond);

// Makes the MP3 once and keeps its bytes for later calls, since the benchmark function may be
// entered several times. An empty result means the encoder failed; it is not remembered as done,
// so the next call tries again.
std::string Mp3Fixture() {
    static std::string bytes;
    if (!bytes.empty()) return bytes;
    // The process id keeps two runs at the same time from writing to each other's files.
    const std::string dir = "/tmp/tiles-bench-" + std::to_string(::getpid());
    const std::string wav = dir + ".wav", mp3 = dir + ".mp3";
    auto tone = Tone(440.0, 30.0, 44100);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the encoder reads it.
    std::ofstream(wav, std::ios::binary) << WavCodec::Encode(*tone);
    if (std::system(("lame --quiet -b 192 " + wav + " " + mp3).c_str()) != 0) return {};
    std::ifstream in(mp3, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    std::remove(wav.c_str());
    std::remove(mp3.c_str());
    return bytes;
}

void BM_DecodeMp3(benchmark::State& state) {
    const std::string mp3 = Mp3Fixture();
    if (mp3.empty()) {
        state.SkipWithError("lame is not installed");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        auto clip = Mp3Decoder::Decode(mp3, "bench");
        if (!clip) {
            state.SkipWithError(clip.error().c_str());
            return;
        }
        // Taken from the decoded clip, so the counter reflects what the decoder produced. With 30
        // s decoded in 100 ms per pass it reads 300.
        seconds = (*clip)->length();
        benchmark::DoNotOptimize(clip);
    }
    // Seconds of audio per second of decoding.
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

}  // namespace
