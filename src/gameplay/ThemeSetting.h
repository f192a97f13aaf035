#pragma once
// Loads the play screen's theme for the song being played, falling back to the default theme.
// Themes are templates named themesPath + "/" + name.
#include <string>
#include <string_view>

#include "platform/core/Component.h"

class GamePlayThemes;

class ThemeSetting : public platform::Component {
public:
    std::string themesPath;        // set by the play screen
    std::string defaultThemeName;  // likewise
    GamePlayThemes* currentTheme = nullptr;
    // The theme the running song asks for; empty: the default. Set by whoever starts the song.
    std::string songTheme;

    void OnInitTheme();
    void LoadTheme(std::string_view themeName);
    // The theme template at `path`, instantiated under this node, or null.
    GamePlayThemes* LoadInResource(std::string_view path);
};
