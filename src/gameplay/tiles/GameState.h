#pragma once
// Where a run of the play loop stands. End is part of the set but the play loop never enters it.
#include <cstdint>
#include <string_view>

enum class GameState : int32_t {
    Init = 0,
    Ready = 1,
    Playing = 2,
    Pause = 3,
    End = 4,
};

constexpr std::string_view ToString(GameState state) {
    switch (state) {
        case GameState::Init:
            return "Init";
        case GameState::Ready:
            return "Ready";
        case GameState::Playing:
            return "Playing";
        case GameState::Pause:
            return "Pause";
        case GameState::End:
            return "End";
    }
    return "Unknown";
}
