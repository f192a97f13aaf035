#pragma once
// Touches the play field at the hit line of a lane, as a finger held there would: the same hit
// test, judging and holding as a real touch. The lane keys and the demo player press through it.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class GamePlayCtrl;

class LaneTouch : public platform::Component {
public:
    // Pointer ids of the four lanes and of the start tile, clear of the mouse (-1) and of fingers.
    static constexpr int kPointerBase = 1 << 20;
    static constexpr int kStart = 4;

    GamePlayCtrl* ctrl = nullptr;

    // A lane already held is released first, so every press is a new touch.
    void Press(int32_t lane);
    void Release(int32_t lane);
    bool IsHeld(int32_t lane) const;
    // The start tile, at its middle; nothing while it is not showing.
    void PressStart();
    void ReleaseStart();

    void OnDisable() override;

private:
    void Down(int slot, platform::Vec2 screen);
    void Up(int slot);

    std::array<bool, 5> held_{};
    std::array<platform::Vec2, 5> at_{};
};
