#include "platform/audio/desktop/PianoSampleBank.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/audio/WavCodec.h"
#include "platform/core/Log.h"
#include "platform/storage/File.h"

namespace platform {

namespace {

constexpr double kHoldSeconds = 2.0;
constexpr double kTotalSeconds = 3.0;
constexpr double kFadeSeconds = 0.05;
constexpr int kVelocity = 100;
constexpr double kGain = 2.0;  // single notes peak near 0.45
// Every note is levelled to the same loudness over its first half second (the soundfont's top
// notes are some 18 dB quieter than its middle), its peaks held under the ceiling by a short
// limiter: 2 ms to reach its gain before a peak, 60 ms to let go after it.
constexpr double kBodySeconds = 0.5;
constexpr float kTargetRms = 0.1259f;   // -18 dBFS
constexpr float kMaxLevelGain = 31.6f;  // +30 dB
constexpr float kCeiling = 0.891f;      // -1 dBFS
constexpr int kAttackFrames = PianoSampleBank::kSampleRate / 500;
constexpr int kReleaseFrames = PianoSampleBank::kSampleRate * 60 / 1000;

void QuietFluid(int level, const char* message, void*) {
    if (level <= FLUID_WARN) Log::Debug(std::string("fluidsynth: ") + message);
}

// `pcm` interleaved stereo. The soundfont pans the high notes to one side; the two channels are
// mixed to one sound in both (as the shipped samples are), then levelled.
void Level(std::vector<float>& pcm) {
    const size_t frames = pcm.size() / 2;
    std::vector<float> mono(frames);
    for (size_t f = 0; f < frames; ++f) mono[f] = 0.5f * (pcm[2 * f] + pcm[2 * f + 1]);
    const size_t body = std::min(frames, static_cast<size_t>(kBodySeconds * PianoSampleBank::kSampleRate));
    double sum = 0;
    for (size_t f = 0; f < body; ++f) sum += static_cast<double>(mono[f]) * mono[f];
    const double rms = body ? std::sqrt(sum / static_cast<double>(body)) : 0;
    const float gain = rms > 0 ? std::min(kMaxLevelGain, static_cast<float>(kTargetRms / rms)) : 1.0f;
    std::vector<float> env(frames, 1.0f);
    for (size_t f = 0; f < frames; ++f) {
        const float peak = gain * std::fabs(mono[f]);
        if (peak <= kCeiling) continue;
        const float g = kCeiling / peak;
        const size_t from = f >= static_cast<size_t>(kAttackFrames) ? f - kAttackFrames : 0;
        for (size_t j = from; j < frames; ++j) {
            const float ramp = j < f ? g + static_cast<float>(f - j) / kAttackFrames
                                     : g + static_cast<float>(j - f) / kReleaseFrames;
            if (j > f && ramp >= 1.0f) break;
            env[j] = std::min(env[j], ramp);
        }
    }
    for (size_t f = 0; f < frames; ++f) pcm[2 * f] = pcm[2 * f + 1] = mono[f] * gain * env[f];
}

}  // namespace

struct PianoSampleBank::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

PianoSampleBank::PianoSampleBank(std::string cacheDir, std::string soundFont)
    : cacheDir_(std::move(cacheDir)), soundFont_(std::move(soundFont)) {}

PianoSampleBank::~PianoSampleBank() = default;

std::string PianoSampleBank::CachePath(int pitch) const {
    return cacheDir_ + "/" + std::to_string(pitch) + ".wav";
}

Status PianoSampleBank::OpenSynth() {
    if (synth_) return Status::Ok();
    if (synthFailed_) return MakeError("soundfont unavailable: " + soundFont_);
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, QuietFluid, nullptr);
    auto s = std::make_unique<Synth>();
    s->settings = new_fluid_settings();
    fluid_settings_setnum(s->settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(s->settings, "synth.reverb.active", 0);
    fluid_settings_setint(s->settings, "synth.chorus.active", 0);
    fluid_settings_setnum(s->settings, "synth.gain", kGain);
    fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth || !std::filesystem::is_regular_file(soundFont_) ||
        fluid_synth_sfload(s->synth, soundFont_.c_str(), 1) == FLUID_FAILED) {
        synthFailed_ = true;
        Log::Warning("piano samples: cannot load soundfont " + soundFont_);
        return MakeError("soundfont unavailable: " + soundFont_);
    }
    fluid_synth_program_change(s->synth, 0, 0);
    synth_ = std::move(s);
    return Status::Ok();
}

Expected<AudioClipPtr> PianoSampleBank::Render(int pitch) {
    if (pitch < kLowest || pitch > kHighest)
        return MakeError("no piano key for pitch " + std::to_string(pitch));
    if (Status s = OpenSynth(); !s) return Error{s.error()};
    fluid_synth_t* synth = synth_->synth;
    fluid_synth_system_reset(synth);
    fluid_synth_program_change(synth, 0, 0);
    const int hold = static_cast<int>(kHoldSeconds * kSampleRate);
    const int total = static_cast<int>(kTotalSeconds * kSampleRate);
    std::vector<float> pcm(static_cast<size_t>(total) * 2);
    fluid_synth_noteon(synth, 0, pitch, kVelocity);
    fluid_synth_write_float(synth, hold, pcm.data(), 0, 2, pcm.data(), 1, 2);
    fluid_synth_noteoff(synth, 0, pitch);
    fluid_synth_write_float(synth, total - hold, pcm.data() + 2 * static_cast<size_t>(hold), 0, 2,
                            pcm.data() + 2 * static_cast<size_t>(hold), 1, 2);
    Level(pcm);
    // What is left of the release fades out instead of stopping with a click.
    const int fade = static_cast<int>(kFadeSeconds * kSampleRate);
    for (int i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / fade;
        const size_t k = static_cast<size_t>(total - 1 - i) * 2;
        pcm[k] *= g;
        pcm[k + 1] *= g;
    }
    ++rendered_;
    auto clip = AudioClip::Create("Piano/" + std::to_string(pitch), 2, kSampleRate, std::move(pcm));
    if (!clip) return MakeError("piano render failed");
    return clip;
}

AudioClipPtr PianoSampleBank::Get(int pitch) {
    if (pitch < kLowest || pitch > kHighest) return nullptr;
    const std::string name = "Piano/" + std::to_string(pitch);
    if (!cacheDir_.empty()) {
        if (auto cached = File::ReadAll(CachePath(pitch))) {
            if (auto clip = WavCodec::Decode(*cached, name)) return *clip;
            Log::Warning("piano sample cache: " + CachePath(pitch) + " is damaged; rendering it again");
        }
    }
    auto rendered = Render(pitch);
    if (!rendered) return nullptr;
    AudioClipPtr clip = *rendered;
    if (!cacheDir_.empty()) {
        const std::string path = CachePath(pitch);
        const std::string bytes = WavCodec::Encode(*clip, WavSampleFormat::Pcm16);
        // Hand out what a later run will read back, so the first run sounds the same.
        if (auto stored = WavCodec::Decode(bytes, name)) clip = *stored;
        // Atomic, so a crash never leaves half a sample under the real name.
        if (!File::WriteAtomic(path, bytes)) Log::Warning("piano sample cache: cannot write " + path);
    }
    return clip;
}

}  // namespace platform
