/*
 * Turns lane presses into pointer events and feeds them to the input system. Press and PressStart
 * project a world point to screen pixels through the game camera, then lift and lower one slot: 0
 * to 3 for the lanes, 4 for the start tile. held_ and at_ remember which slots are down and where,
 * so a release goes out at the spot of its press.
 */
#include "gameplay/tiles/LaneTouch.h"

#include "gameplay/tiles/AlignCamera.h"
#include "gameplay/tiles/GamePlayCtrl.h"
#include "gameplay/tiles/TilePool.h"
#include "gameplay/tiles/TileStart.h"
#include "platform/core/Node.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"

using platform::Vec2;
using platform::Vec3;

void LaneTouch::Press(int32_t lane) {
    if (lane < 0 || lane > 3 || !ctrl || !ctrl->gameCamera || !ctrl->alignCamera ||
        !ctrl->alignCamera->musicLine)
        return;
    // The height comes from the hit line marker, which hangs under the camera node, so the point
    // keeps up as the camera climbs.
    const Vec3 world(ctrl->alignCamera->lanes[static_cast<size_t>(lane)],
                     ctrl->alignCamera->musicLine->position().y, 0);
    const Vec3 s = ctrl->gameCamera->WorldToScreenPoint(world);
    Up(lane);
    Down(lane, {s.x, s.y});
}

void LaneTouch::Release(int32_t lane) {
    if (lane >= 0 && lane <= 3) Up(lane);
}

bool LaneTouch::IsHeld(int32_t lane) const {
    return lane >= 0 && lane <= 3 && held_[static_cast<size_t>(lane)];
}

void LaneTouch::PressStart() {
    TileStart* start = ctrl && ctrl->tilePool ? ctrl->tilePool->GetTileStart() : nullptr;
    if (!start || !start->node()->activeInHierarchy() || !ctrl->gameCamera) return;
    const Vec3 p = start->node()->position();
    // A tile's position is its bottom edge, so half its height is added to reach the middle.
    const Vec3 s = ctrl->gameCamera->WorldToScreenPoint({p.x, p.y + start->GetSize().y * 0.5f, 0});
    Up(kStart);
    Down(kStart, {s.x, s.y});
}

void LaneTouch::ReleaseStart() { Up(kStart); }

void LaneTouch::OnDisable() {
    // The bound is inclusive because kStart is itself the last slot. Slots that are not held
    // return early in Up.
    for (int slot = 0; slot <= kStart; ++slot) Up(slot);
}

void LaneTouch::Down(int slot, Vec2 screen) {
    platform::WindowEvent e;
    e.type = platform::WindowEventType::PointerDown;
    // Each slot has its own pointer id, so several lanes can be held together: lane 2 is 1048576 +
    // 2 = 1048578.
    e.pointerId = kPointerBase + slot;
    e.x = screen.x;
    e.y = screen.y;
    platform::InputSystem::Get().Process(e);
    held_[static_cast<size_t>(slot)] = true;
    at_[static_cast<size_t>(slot)] = screen;
}

void LaneTouch::Up(int slot) {
    if (!held_[static_cast<size_t>(slot)]) return;
    // Cleared before the event goes out, so a handler that releases the same slot again returns at
    // the check above.
    held_[static_cast<size_t>(slot)] = false;
    platform::WindowEvent e;
    e.type = platform::WindowEventType::PointerUp;
    e.pointerId = kPointerBase + slot;
    e.x = at_[static_cast<size_t>(slot)].x;
    e.y = at_[static_cast<size_t>(slot)].y;
    platform::InputSystem::Get().Process(e);
}
