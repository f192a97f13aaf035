#include "platform/audio/MixerCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Reverb.h"

namespace platform {

struct MixerCore::Voice {
    const AudioClip* clip = nullptr;
    double pos = 0;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool seeked = false;  // time was set since the voice last started
    int group = 0;
    VoiceState state = VoiceState::Stopped;
    int64_t startFrame = 0;
    double lead = 0;   // clip frames fed into the group's delay but not yet heard
    double floor = 0;  // where the voice last started: nothing before it is heard
    uint64_t seq = 0;
    double heard() const { return std::max(floor, pos - lead); }
    void Halt(VoiceState s) {
        pos = heard();
        lead = 0;
        floor = 0;
        state = s;
    }
};

struct MixerCore::Group {
    std::vector<float> buffer;
    int latency = 0;  // frames of delay from this group's input to the output, pitch stages included
    float gain = 1;
    std::unique_ptr<PitchShifter> shifter;
    std::unique_ptr<Reverb> reverb;
};

namespace {

float DbToGain(float db) { return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }

}  // namespace

MixerCore::MixerCore(int sampleRate, const MixerLayout& layout)
    : sampleRate_(sampleRate),
      layout_(layout),
      commands_(8192),
      voices_(kMaxVoices),
      groups_(layout.groups.size()),
      limiterRelease_(1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(sampleRate)))) {
    for (size_t i = 0; i < groups_.size(); ++i) {
        groups_[i].buffer.assign(static_cast<size_t>(kMaxBlock) * kChannels, 0.0f);
        if (layout_.groups[i].pitchShift) groups_[i].shifter = PitchShifter::Make(sampleRate_, kMaxBlock);
        if (layout_.groups[i].reverb) groups_[i].reverb = std::make_unique<Reverb>(sampleRate_);
        groups_[i].latency = (groups_[i].shifter ? groups_[i].shifter->latencyFrames() : 0) +
                             (i > 0 ? groups_[layout_.groups[i].parent].latency : 0);
    }
    for (size_t i = 0; i < layout_.params.size(); ++i) {
        AudioCommand c;
        c.kind = AudioCommandKind::SetParam;
        c.index = static_cast<int32_t>(i);
        c.value = layout_.params[i].defaultValue;
        Apply(c);
    }
}

MixerCore::~MixerCore() = default;

int MixerCore::groupLatencyFrames(int group) const {
    if (group < 0 || group >= static_cast<int>(groups_.size())) return 0;
    return groups_[group].latency;
}

void MixerCore::ApplyCommands() {
    AudioCommand c;
    while (commands_.Pop(c)) {
        Apply(c);
        appliedSeq_ = c.seq;
    }
}

void MixerCore::Apply(const AudioCommand& c) {
    if (c.kind == AudioCommandKind::SetParam) {
        if (c.index < 0 || c.index >= static_cast<int>(layout_.params.size())) return;
        const MixerParamSpec& p = layout_.params[c.index];
        const float v = std::clamp(static_cast<float>(c.value), p.min, p.max);
        Group& g = groups_[p.group];
        if (p.target == MixerParamTarget::Pitch) {
            if (g.shifter) g.shifter->SetPitch(v);
        } else if (p.target == MixerParamTarget::ReverbAmount) {
            if (g.reverb) g.reverb->SetAmount(v);
        } else {
            g.gain = DbToGain(v);
        }
        return;
    }
    if (c.voice >= voices_.size()) return;
    Voice& v = voices_[c.voice];
    v.seq = c.seq;
    const bool active = v.state == VoiceState::Playing || v.state == VoiceState::Scheduled;
    switch (c.kind) {
        case AudioCommandKind::Reset:
            v = Voice{};
            v.seq = c.seq;
            break;
        case AudioCommandKind::SetClip:
            v.clip = c.clip;
            v.state = VoiceState::Stopped;
            v.pos = 0;
            v.lead = 0;
            v.seeked = false;
            break;
        case AudioCommandKind::Play:
            if (!v.clip) break;
            // A paused voice goes on from where it was; a sounding one starts over unless time was set.
            if (active) {
                if (!v.seeked) v.pos = 0;
                v.lead = 0;
            }
            v.seeked = false;
            v.state = VoiceState::Scheduled;
            if (c.at < 0) {
                // Fed from here on: heard one group delay later, and nothing of the clip is skipped.
                v.startFrame = framesMixed_ + std::max<int64_t>(0, c.delay);
                break;
            }
            // `at` is when the clip's position must come out of the mixer: feed the group's delay
            // early, and when that moment has passed, go on from where the clip would be by now.
            v.startFrame = c.at - groups_[v.group].latency;
            if (v.startFrame < framesMixed_) {
                v.pos += static_cast<double>(framesMixed_ - v.startFrame) * Step(v);
                v.startFrame = framesMixed_;
            }
            break;
        case AudioCommandKind::Stop:
            v.Halt(VoiceState::Stopped);
            break;
        case AudioCommandKind::Pause:
            if (active) {
                // A sounding voice resumes as a start at once, which reads ahead again.
                if (v.state == VoiceState::Playing) v.startFrame = 0;
                v.Halt(VoiceState::Paused);
            }
            break;
        case AudioCommandKind::UnPause:
            if (v.state == VoiceState::Paused) v.state = VoiceState::Scheduled;
            break;
        case AudioCommandKind::Seek:
            if (!v.clip) break;
            v.pos = std::clamp(c.value, 0.0, static_cast<double>(v.clip->samples()));
            v.lead = 0;
            v.seeked = true;
            if (v.state == VoiceState::Playing) {
                v.state = VoiceState::Scheduled;  // starts again at once from there, reading ahead
                v.startFrame = 0;
            }
            break;
        case AudioCommandKind::SetVolume:
            v.volume = std::clamp(static_cast<float>(c.value), 0.0f, 1.0f);
            break;
        case AudioCommandKind::SetPitch:
            v.pitch = static_cast<float>(c.value);
            break;
        case AudioCommandKind::SetLoop:
            v.loop = c.value != 0;
            break;
        case AudioCommandKind::SetGroup:
            if (v.state == VoiceState::Playing) {
                v.Halt(VoiceState::Scheduled);
                v.startFrame = 0;
            }
            v.group = c.index >= 0 && c.index < static_cast<int>(groups_.size()) ? c.index : 0;
            break;
        case AudioCommandKind::SetParam:
            break;
    }
}

void MixerCore::Render(float* out, int frames) {
    callbackFrames_ = framesMixed_;
    callbackStamp_ = stampSource_ ? stampSource_() : 0.0;
    ApplyCommands();
    while (frames > 0) {
        const int n = std::min(frames, kMaxBlock);
        RenderBlock(out, n);
        out += static_cast<size_t>(n) * kChannels;
        frames -= n;
    }
    PublishStatus();
}

void MixerCore::RenderBlock(float* out, int frames) {
    const size_t samples = static_cast<size_t>(frames) * kChannels;
    for (Group& g : groups_) std::fill_n(g.buffer.data(), samples, 0.0f);
    for (Voice& v : voices_)
        if (v.state == VoiceState::Playing || v.state == VoiceState::Scheduled) RenderVoice(v, frames);
    // Children have higher indices than their parents: fold from the leaves up to the master.
    for (size_t i = groups_.size(); i-- > 0;) {
        Group& g = groups_[i];
        if (g.shifter) g.shifter->Process(g.buffer.data(), frames);
        if (g.reverb) g.reverb->Process(g.buffer.data(), frames);
        float* dst = i == 0 ? out : groups_[layout_.groups[i].parent].buffer.data();
        if (i == 0) {
            Limit(g.buffer.data(), g.gain, dst, frames);
        } else if (g.gain != 0) {
            for (size_t k = 0; k < samples; ++k) dst[k] += g.buffer[k] * g.gain;
        }
    }
    framesMixed_ += frames;
}

// A peak limiter without look-ahead (so the output keeps its timing): where the mix would pass the
// ceiling the gain drops at once to just what fits, then recovers over about 80 ms. A mix below the
// ceiling passes unchanged; a loud chord is turned down for its attack instead of clipped.
void MixerCore::Limit(const float* in, float gain, float* out, int frames) {
    for (int f = 0; f < frames; ++f) {
        const float l = in[f * 2] * gain, r = in[f * 2 + 1] * gain;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float wanted = peak > kLimiterCeiling ? kLimiterCeiling / peak : 1.0f;
        if (wanted < limiterGain_)
            limiterGain_ = wanted;
        else
            limiterGain_ += (wanted - limiterGain_) * limiterRelease_;
        // A last guard, for an infinite sample the gain cannot bring down.
        out[f * 2] = std::clamp(l * limiterGain_, -1.0f, 1.0f);
        out[f * 2 + 1] = std::clamp(r * limiterGain_, -1.0f, 1.0f);
    }
}

void MixerCore::RenderVoice(Voice& v, int frames) {
    int first = 0;
    if (v.state == VoiceState::Scheduled) {
        if (v.startFrame >= framesMixed_ + frames) return;
        first = static_cast<int>(std::max<int64_t>(0, v.startFrame - framesMixed_));
        v.state = VoiceState::Playing;
        v.lead = groups_[v.group].latency * Step(v);
        v.floor = v.pos;
    }
    const AudioClip& clip = *v.clip;
    const int64_t length = clip.samples();
    const int ch = clip.channels();
    const float* s = clip.data();
    const double step = Step(v);
    const float gain = v.volume;
    float* dst = groups_[v.group].buffer.data();
    double pos = v.pos;
    for (int i = first; i < frames; ++i) {
        if (pos >= static_cast<double>(length)) {
            if (v.loop && length > 0) {
                pos = std::fmod(pos, static_cast<double>(length));
            } else {
                v.state = VoiceState::Stopped;
                pos = 0;
                v.lead = 0;
                v.floor = 0;
                break;
            }
        }
        const int64_t idx = static_cast<int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(idx));
        int64_t next = idx + 1;
        const bool hasNext = next < length || v.loop;
        if (next >= length) next = 0;
        const float* a = s + idx * ch;
        const float* b = s + next * ch;
        float l = a[0], r = ch > 1 ? a[1] : a[0];
        const float ln = hasNext ? b[0] : 0.0f;
        const float rn = hasNext ? (ch > 1 ? b[1] : b[0]) : 0.0f;
        l += (ln - l) * frac;
        r += (rn - r) * frac;
        dst[2 * i] += l * gain;
        dst[2 * i + 1] += r * gain;
        pos += step;
    }
    v.pos = pos;
}

double MixerCore::Step(const Voice& v) const {
    return v.clip ? std::max(0.0, static_cast<double>(v.pitch)) * v.clip->frequency() / sampleRate_ : 0.0;
}

void MixerCore::PublishStatus() {
    MixerStatus& st = status_.Back();
    st.framesMixed = framesMixed_;
    st.callbackFrames = callbackFrames_;
    st.callbackStamp = callbackStamp_;
    st.appliedSeq = appliedSeq_;
    for (int i = 0; i < kMaxVoices; ++i) {
        st.voices[i].seq = voices_[i].seq;
        st.voices[i].position = voices_[i].heard();
        st.voices[i].state = voices_[i].state;
    }
    status_.Swap();
}

}  // namespace platform
