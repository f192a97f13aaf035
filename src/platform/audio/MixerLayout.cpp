/*
 * Builds the default mixer layout and checks whether a layout is usable. Parameters name their
 * group by index and groups their parent, so the order of the group list matters. Validate returns
 * the text of the first problem it meets.
 */
#include "platform/audio/MixerLayout.h"

namespace platform {

MixerLayout MixerLayout::Default() {
    MixerLayout l;
    l.groups = {{"Master", -1, false}, {"Music", 0, true, true}, {"Sfx", 0, false}};
    l.params = {
        {"MyPitch", 1, MixerParamTarget::Pitch, 1.0f, 0.5f, 2.0f},
        {"MasterVolume", 0, MixerParamTarget::VolumeDb, 0.0f, -80.0f, 20.0f},
        {"MusicVolume", 1, MixerParamTarget::VolumeDb, 0.0f, -80.0f, 20.0f},
        {"SfxVolume", 2, MixerParamTarget::VolumeDb, 0.0f, -80.0f, 20.0f},
        {"MusicReverb", 1, MixerParamTarget::ReverbAmount, 0.0f, 0.0f, 1.0f},
    };
    return l;
}

std::string MixerLayout::Validate() const {
    if (groups.empty()) return "a mixer needs a master group";
    if (groups[0].parent != -1) return "the first group is the master and has no parent";
    // MixerCore adds up latencies from the first group on and folds buffers from the last one
    // back, so parents must precede their children.
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i].parent < 0 || groups[i].parent >= static_cast<int>(i))
            return "group " + groups[i].name + " must name an earlier group as its parent";
    for (const auto& p : params) {
        // Comes first because the checks below index groups with it.
        if (p.group < 0 || p.group >= static_cast<int>(groups.size()))
            return "parameter " + p.name + " names no group";
        if (p.target == MixerParamTarget::Pitch && !groups[p.group].pitchShift)
            return "parameter " + p.name + " drives a pitch stage its group does not have";
        if (p.target == MixerParamTarget::ReverbAmount && !groups[p.group].reverb)
            return "parameter " + p.name + " drives a reverb its group does not have";
        // The negated form also refuses a NaN default or bound.
        if (!(p.min <= p.defaultValue && p.defaultValue <= p.max))
            return "parameter " + p.name + " has its default outside its range";
    }
    return {};
}

}  // namespace platform
