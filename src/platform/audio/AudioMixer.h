#pragma once
// The game's view of the mixer: its groups, to route sources into, and its exposed float parameters
// ("MyPitch" drives the key-holding pitch stage of the music group). Main thread only; changes reach
// the mixer thread with the frame's other commands.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/MixerLayout.h"

namespace platform {

class AudioSystem;
class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(AudioMixer* mixer, std::string name, int index)
        : mixer_(mixer), name_(std::move(name)), index_(index) {}
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }
    int index() const { return index_; }

private:
    AudioMixer* mixer_;
    std::string name_;
    int index_;
};

class AudioMixer {
public:
    AudioMixer(AudioSystem& system, const MixerLayout& layout);

    const std::string& name() const { return name_; }
    // A group by name ("Master", "Music", "Sfx"), or null.
    AudioMixerGroup* FindGroup(std::string_view name) const;

    // False when the mixer exposes no parameter of that name. Values are held to the parameter's
    // range; GetFloat gives the value in force.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the parameter's default.
    bool ClearFloat(std::string_view name);

private:
    int FindParam(std::string_view name) const;

    AudioSystem& system_;
    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<MixerParamSpec> params_;
    std::vector<float> values_;
};

}  // namespace platform
