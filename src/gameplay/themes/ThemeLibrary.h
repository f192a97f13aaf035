#pragma once
// The game's themes as templates "Themes/<name>", described by the shipped files themes/<name>.json:
// their tile pictures, backgrounds and effects. A picture that is not installed falls back to a plain
// shape in the theme's colours, so a theme always has all four tiles.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Expected.h"

namespace ThemeLibrary {

// Theme files the game ships.
inline const std::vector<std::string>& ShippedThemes() {
    static const std::vector<std::string> names{"normal", "rain"};
    return names;
}

// Registers the template of one theme from its JSON text; the reason when the text is no theme.
platform::Status RegisterFromJson(std::string_view name, std::string_view jsonText);

// Registers every shipped theme whose file can be read (a missing one is logged and skipped), then
// the built-in default look for "normal" if its file was missing. Returns how many were registered
// from files.
int RegisterShipped();

}  // namespace ThemeLibrary
