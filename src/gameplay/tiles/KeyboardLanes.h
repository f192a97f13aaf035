#pragma once
// Plays the field from a desktop keyboard: a lane key is a finger at the hit line of its lane (held
// keys hold long tiles), Space presses the start tile and Escape goes back.
#include <array>
#include <functional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Expected.h"
#include "platform/render/Window.h"

class LaneTouch;

class KeyboardLanes : public platform::Component {
public:
    // Stored preference holding the four lane keys, left to right ("DFJK").
    static constexpr const char* LANE_KEYS = "LANE_KEYS";
    static constexpr std::string_view kDefaultKeys = "DFJK";

    using Keys = std::array<platform::Key, 4>;
    // Four different letters, either case.
    static platform::Expected<Keys> ParseKeys(std::string_view letters);
    // The stored choice, or the default when none (or a broken one) is stored.
    static Keys StoredKeys();

    Keys laneKeys = *ParseKeys(kDefaultKeys);
    LaneTouch* touch = nullptr;
    // Escape or the system back key, when the play screen stands alone; with a screen manager the
    // manager's back action handles them and this stays unset.
    std::function<void()> onBack;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnKey(platform::Key key, bool down);
};
