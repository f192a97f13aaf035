// `tiles sound`: plays a sound file (optionally faster with the key held) or a chord of piano notes,
// on the sound card or into a WAV file, for checking the audio layer by ear or by tools.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppOptions.h"
#include "gameplay/sound/AudioPlayer.h"
#include "platform/assets/AudioResources.h"
#include "platform/audio/AudioDecoders.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureAudioDevice.h"
#include "platform/audio/desktop/DesktopAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/serial/Json.h"
#include "platform/storage/Storage.h"

namespace {

struct SoundArgs {
    std::string file;
    std::string chord;
    float rate = 1.0f;
    float spread = 0.0f;
    float seconds = 0.0f;
    float volume = 1.0f;
    std::string out;
    bool json = false;
};

// Throwing, rather than calling exit, unwinds Run so that its engine is destroyed before the
// command ends. Callers rely on this never returning: they use the checked value right afterwards
// with no else branch. Code 3 marks a sound card or WAV file failure.
[[noreturn]] void Fail(const std::string& message, int code = kExitBadInput) {
    std::fprintf(stderr, "tiles sound: %s\n", message.c_str());
    throw CLI::RuntimeError(code);
}

// Takes a part only if std::stoi consumed all of it: in "64x" it stops after 2 of 3 characters, so
// the part is refused. An empty part, as in "60,,67", makes stoi throw and is refused too, while a
// trailing comma yields no further part and passes. Order and duplicates are kept.
std::vector<int> ParseChord(const std::string& text) {
    std::vector<int> pitches;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        size_t used = 0;
        int p = -1;
        try {
            p = std::stoi(part, &used);
        } catch (...) {
            used = 0;
        }
        if (used == 0 || used != part.size() || p < 0 || p > 127)
            Fail("--chord: '" + part + "' is not a MIDI pitch 0-127");
        pitches.push_back(p);
    }
    if (pitches.empty()) Fail("--chord: give pitches like 60,64,67");
    return pitches;
}

// Sets up one AudioSource for a file or one per chord note, steps the engine until the sound or
// the time limit is over, then reports. Playing live and writing a WAV differ in clock, device and
// waiting.
void Run(const SoundArgs& a) {
    if (a.file.empty() == a.chord.empty()) Fail("give a FILE to play or --chord PITCHES");
    // The range checks are negated conditions so that NaN, for which these comparisons are false,
    // is refused as well.
    if (!(a.rate > 0.0f && a.rate <= 3.0f)) Fail("--rate must be in (0, 3]");
    if (!(a.spread >= 0.0f && a.spread <= 10.0f)) Fail("--spread must be in [0, 10] seconds");
    if (!(a.seconds >= 0.0f && a.seconds <= 3600.0f)) Fail("--seconds must be in [0, 3600]");

    platform::InstallDesktopAudio(platform::Storage::DataDir());
    const bool live = a.out.empty();
    // A WAV is rendered in fixed steps of 1/60 s with no sleeping in the loop below, so it need
    // not take as long as the sound lasts. Live playback follows real time.
    std::unique_ptr<platform::Clock> clock;
    if (live)
        clock = std::make_unique<platform::RealClock>();
    else
        clock = std::make_unique<platform::FixedStepClock>(1.0 / 60.0);
    platform::Engine engine(std::move(clock));
    auto& audio = engine.GetSystem<platform::AudioSystem>();
    if (live) {
        if (auto s = platform::UseSoundCard(audio); !s) Fail(s.error(), 3);
    } else {
        audio.capture()->SetRecording(true);
    }
    platform::AudioMixer& mixer = audio.mixer();

    std::vector<platform::AudioSource*> sources;
    platform::Json report;
    double expected = 0;
    const float myPitch = AudioPlayer::MyPitchFor(a.rate);
    if (!a.file.empty()) {
        auto clip = platform::AudioDecoders::DecodeFile(a.file);
        if (!clip) Fail(clip.error());
        auto* src = platform::Node::Create("music")->AddComponent<platform::AudioSource>();
        src->SetClip(*clip);
        src->SetVolume(a.volume);
        platform::AudioMixerGroup* music = mixer.FindGroup("Music");
        src->SetOutputAudioMixerGroup(music);
        src->SetPitch(a.rate);
        // The source's pitch speeds the file up and would raise its key; this mixer parameter,
        // derived from the same rate, is there to hold the key. It is set before Play so that
        // playback starts with it.
        mixer.SetFloat("MyPitch", myPitch);
        src->Play();
        sources.push_back(src);
        // Playing time shrinks with the rate: a 10 s clip at rate 2 is expected to take 5 s.
        expected = (*clip)->length() / a.rate;
        report["file"] = a.file;
        report["channels"] = (*clip)->channels();
        report["frequency"] = (*clip)->frequency();
        report["length"] = (*clip)->length();
        report["rate"] = a.rate;
        report["myPitch"] = myPitch;
        report["pitchStageLatency"] =
            audio.core().groupLatencyFrames(music->index()) / double(audio.sampleRate());
    } else {
        const std::vector<int> pitches = ParseChord(a.chord);
        for (size_t i = 0; i < pitches.size(); ++i) {
            auto clip = platform::AudioResources::Load("Piano/" + std::to_string(pitches[i]));
            if (!clip) Fail("no piano sample for pitch " + std::to_string(pitches[i]));
            auto* src = platform::Node::Create("note")->AddComponent<platform::AudioSource>();
            src->SetClip(clip);
            src->SetVolume(a.volume);
            src->SetPitch(a.rate);
            src->SetOutputAudioMixerGroup(mixer.FindGroup("Sfx"));
            src->PlayDelayed(a.spread * static_cast<float>(i));
            sources.push_back(src);
            // The latest end counts, since an early long note can outlast a later short one. Three
            // 2 s notes at rate 1 with a spread of 0.5 end at 2, 2.5 and 3 s, giving 3.
            expected = std::max(expected, static_cast<double>(a.spread * i + clip->length() / a.rate));
        }
        report["chord"] = pitches;
        report["rate"] = a.rate;
        report["spread"] = a.spread;
    }
    // The extra 0.25 s leaves room past the computed end: an expected 3 s gives a limit of 3.25 s.
    // A positive --seconds replaces this and can cut the sound short.
    const double limit = a.seconds > 0 ? a.seconds : expected + 0.25;
    // Wall-clock start for the stall check: a limit of 3.25 s allows 3.25 * 2 + 5 = 11.5 s of real
    // time.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        engine.Frame();
        const double elapsed = audio.dspTime();
        const bool any = std::any_of(sources.begin(), sources.end(), [](auto* s) { return s->isPlaying(); });
        // Silence ends the loop only after 0.2 s of audio time, so the earliest frames cannot stop
        // it; the limit applies even while sources still play.
        if ((!any && elapsed > 0.2) || elapsed >= limit) break;
        if (live) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A stalled device must not hang the command.
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(limit * 2 + 5))
                break;
        }
    }
    if (live) {
        // Mixed is not yet heard: the device's queue (and a sound server's) still holds the tail.
        const double heardBy = audio.statusSongTime();
        // heardBy was read once, so the frames run here do not move the target. The wait gives up
        // after 3 s if songTime never gets there.
        const auto waitFrom = std::chrono::steady_clock::now();
        while (audio.songTime() < heardBy &&
               std::chrono::steady_clock::now() - waitFrom < std::chrono::seconds(3)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            engine.Frame();
        }
    }
    report["device"] = audio.device().name();
    report["seconds"] = audio.dspTime();
    if (!live) {
        auto* cap = audio.capture();
        float peak = 0;
        for (float v : cap->captured()) peak = std::max(peak, std::fabs(v));
        if (auto s = cap->SaveWav(a.out); !s) Fail(s.error(), 3);
        report["out"] = a.out;
        report["frames"] = cap->capturedFrames();
        report["peak"] = peak;
    }
    if (a.json) {
        std::printf("%s\n", report.dump().c_str());
    } else {
        // The temporary string behind c_str() lives until the whole call ends, so the pointer
        // stays valid while printf runs.
        std::printf("played %s for %.2f s on %s%s%s\n",
                    a.file.empty() ? ("chord " + a.chord).c_str() : a.file.c_str(), audio.dspTime(),
                    audio.device().name().c_str(), live ? "" : ", written to ", a.out.c_str());
    }
}

}  // namespace

void AddSoundCommand(CLI::App& app) {
    auto args = std::make_shared<SoundArgs>();
    CLI::App* cmd =
        app.add_subcommand("sound", "Play a sound file or a chord of piano notes, or write it to a WAV file");
    cmd->add_option("file", args->file, "WAV, Ogg Vorbis or MP3 file to play");
    cmd->add_option("--chord", args->chord,
                    "Comma-separated MIDI pitches to sound as piano notes, e.g. 60,64,67");
    cmd->add_option("--rate", args->rate, "Playback rate; a file holds its key up to 1.667x (default 1)");
    cmd->add_option("--spread", args->spread, "Seconds between the chord's notes (default 0)");
    cmd->add_option("--seconds", args->seconds, "Stop after this long (default: until the sound ends)");
    cmd->add_option("--volume", args->volume, "Source volume 0-1 (default 1)");
    cmd->add_option("--out", args->out, "Write the mix to this WAV file instead of playing it");
    cmd->add_flag("--json", args->json, "Print a machine-readable summary");
    cmd->callback([args] { Run(*args); });
}
