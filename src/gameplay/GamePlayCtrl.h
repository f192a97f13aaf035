#pragma once
// The gameplay controller of the play screen. This half builds the song's chart from its MIDI file;
// the chart fields and rules come from SongChart, which also runs without an engine.
#include <cstdint>
#include <span>
#include <vector>

#include "gameplay/NoteGroup.h"
#include "gameplay/SongChart.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Expected.h"

class GamePlayCtrl : public platform::Component, public SongChart {
public:
    // Raised once per built chart, with the finished rows.
    static inline platform::Event<const std::vector<NoteGroup>&> OnNoteParsed;

    // Builds the chart from the song's MIDI bytes, then raises OnNoteParsed. On failure the reason is
    // logged and returned, the previous chart stays and the event is not raised.
    platform::Status OnInitMidiFile(std::span<const uint8_t> bytes, int32_t tickPerTile, bool isMidiSound);
};
