/*
 * Holds the game's copy of the exposed parameters and turns each change into a command for the
 * mixer thread. Groups and parameters are known to that thread by their place in the layout, so
 * the vectors here keep the layout's order. Reads are answered from the local copy without waiting
 * for the mixer.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"

namespace platform {

AudioMixer::AudioMixer(AudioSystem& system, const MixerLayout& layout)
    : system_(system), name_(layout.name), params_(layout.params) {
    for (size_t i = 0; i < layout.groups.size(); ++i)
        groups_.push_back(
            std::make_unique<AudioMixerGroup>(this, layout.groups[i].name, static_cast<int>(i)));
    // values_[i] belongs to params_[i]; FindParam's index serves both.
    for (const auto& p : params_) values_.push_back(p.defaultValue);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name() == name) return g.get();
    return nullptr;
}

int AudioMixer::FindParam(std::string_view name) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    const int i = FindParam(name);
    if (i < 0) return false;
    const MixerParamSpec& p = params_[i];
    // NaN is the one value unequal to itself, and clamp would let it through.
    values_[i] = value != value ? p.defaultValue : std::clamp(value, p.min, p.max);
    AudioCommand c;
    c.kind = AudioCommandKind::SetParam;
    c.index = i;
    c.value = values_[i];
    system_.Send(c);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const int i = FindParam(name);
    if (i < 0) return false;
    value = values_[i];
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    const int i = FindParam(name);
    return i >= 0 && SetFloat(name, params_[i].defaultValue);
}

}  // namespace platform
