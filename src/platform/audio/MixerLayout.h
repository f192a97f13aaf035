#pragma once
// The shape of a mixer: its groups (each summed into its parent, "Master" first) and the float
// parameters it exposes by name.
#include <string>
#include <vector>

namespace platform {

enum class MixerParamTarget { Pitch, VolumeDb, ReverbAmount };

struct MixerGroupSpec {
    std::string name;
    int parent = -1;          // index of an earlier group; -1 only for the first
    bool pitchShift = false;  // a key-holding pitch stage before the group's volume
    bool reverb = false;      // a room reverb after the pitch stage (silent until its amount is set)
};

struct MixerParamSpec {
    std::string name;
    int group = 0;
    MixerParamTarget target = MixerParamTarget::VolumeDb;
    float defaultValue = 0;
    float min = 0;
    float max = 0;
};

struct MixerLayout {
    std::string name = "Main";
    std::vector<MixerGroupSpec> groups;
    std::vector<MixerParamSpec> params;

    // Master; Music with the pitch stage driven by "MyPitch" and a reverb by "MusicReverb" (0..1,
    // default 0: off); Sfx. Volumes in dB: "MasterVolume", "MusicVolume", "SfxVolume".
    static MixerLayout Default();
    // Empty when the layout is usable, else what is wrong with it.
    std::string Validate() const;
};

}  // namespace platform
