/*
 * Turns key events into presses and releases on the touch object, and parses the letters that
 * choose the lane keys. Both input handlers are registered under this component's pointer while it
 * is enabled and removed by that pointer when it is disabled. StoredKeys only returns the choice;
 * laneKeys holds the default until a caller assigns it.
 */
#include "gameplay/tiles/KeyboardLanes.h"

#include <string>

#include "gameplay/tiles/LaneTouch.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/storage/PlayerPrefs.h"

using platform::Key;

platform::Expected<KeyboardLanes::Keys> KeyboardLanes::ParseKeys(std::string_view letters) {
    if (letters.size() != 4)
        return platform::MakeError("lane keys must be four letters, got \"" + std::string(letters) + "\"");
    Keys keys{};
    for (size_t i = 0; i < 4; ++i) {
        keys[i] = platform::KeyForLetter(letters[i]);
        if (keys[i] == Key::Unknown)
            return platform::MakeError("lane keys must be letters A to Z, got \"" + std::string(letters) +
                                       "\"");
        // Checks against the keys parsed so far: "DFJD" fails at i = 3, j = 0. A repeated key
        // would leave its later lane unreachable, since OnKey stops at the first match.
        for (size_t j = 0; j < i; ++j)
            if (keys[j] == keys[i])
                return platform::MakeError("lane keys must differ, got \"" + std::string(letters) + "\"");
    }
    return keys;
}

KeyboardLanes::Keys KeyboardLanes::StoredKeys() {
    const std::string stored = platform::PlayerPrefs::GetString(LANE_KEYS, std::string(kDefaultKeys));
    auto keys = ParseKeys(stored);
    if (keys) return *keys;
    platform::Log::Warning("stored " + std::string(LANE_KEYS) + ": " + keys.error() + "; using " +
                           std::string(kDefaultKeys));
    // Dereferenced without a check, so kDefaultKeys must stay four different letters.
    return *ParseKeys(kDefaultKeys);
}

void KeyboardLanes::OnEnable() {
    platform::InputSystem::OnKey.Add(this, [this](Key key, bool down) { OnKey(key, down); });
    platform::InputSystem::OnBackKey.Add(this, [this] {
        if (onBack) onBack();
    });
}

void KeyboardLanes::OnDisable() {
    platform::InputSystem::OnKey.Remove(this);
    platform::InputSystem::OnBackKey.Remove(this);
}

void KeyboardLanes::OnKey(Key key, bool down) {
    if (!touch) return;
    if (key == Key::Space) {
        down ? touch->PressStart() : touch->ReleaseStart();
        return;
    }
    for (int32_t lane = 0; lane < 4; ++lane)
        if (laneKeys[static_cast<size_t>(lane)] == key) {
            // Key up must be forwarded too, as it ends the hold.
            down ? touch->Press(lane) : touch->Release(lane);
            return;
        }
}
