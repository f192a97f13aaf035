#pragma once
// Loads the play screen's theme for the song being played, falling back to the default theme.
// Themes are templates named themesPath + "/" + name.
#include <string>
#include <string_view>

#include "platform/core/Component.h"

class GamePlayThemes;
class PlaySession;

class ThemeSetting : public platform::Component {
public:
    std::string themesPath;        // set by the play screen
    std::string defaultThemeName;  // likewise
    GamePlayThemes* currentTheme = nullptr;
    // The run played: its song names the theme. Without one, or with an unnamed theme, the default.
    PlaySession* session = nullptr;

    void OnInitTheme();
    void LoadTheme(std::string_view themeName);
    // The theme template at `path`, instantiated under this node, or null.
    GamePlayThemes* LoadInResource(std::string_view path);
};
