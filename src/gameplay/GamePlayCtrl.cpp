/*
 * Runs the chart build inherited from SongChart and, once it succeeds, passes the finished rows to
 * whoever listens on the static event.
 */
#include "gameplay/GamePlayCtrl.h"

#include "platform/core/Log.h"

platform::Status GamePlayCtrl::OnInitMidiFile(std::span<const uint8_t> bytes, int32_t tickPerTileValue,
                                              bool isMidiSoundValue) {
    platform::Status built = Build(bytes, tickPerTileValue, isMidiSoundValue);
    if (!built) {
        platform::Log::Error("MIDI file not loaded: " + built.error());
        return built;
    }
    OnNoteParsed.Raise(list_group_notes);
    return {};
}
