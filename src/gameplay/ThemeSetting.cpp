/*
 * Swaps the theme instance under this node: the old one is destroyed first, then the requested
 * template is tried, then the default. If both fail, currentTheme stays null, so users of it must
 * check.
 */
#include "gameplay/ThemeSetting.h"

#include "gameplay/GamePlayThemes.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"

void ThemeSetting::OnInitTheme() {
    LoadTheme(songTheme.empty() ? std::string_view(defaultThemeName) : songTheme);
}

void ThemeSetting::LoadTheme(std::string_view themeName) {
    if (currentTheme) {
        platform::Destroy(currentTheme->node());
        currentTheme = nullptr;
    }
    GamePlayThemes* theme = LoadInResource(themesPath + "/" + std::string(themeName));
    if (!theme) theme = LoadInResource(themesPath + "/" + defaultThemeName);
    if (!theme) {
        platform::Log::Error("No theme to load: " + std::string(themeName));
        return;
    }
    theme->node()->name = std::string(themeName);
    theme->node()->localScale = platform::Vec3::one();
    currentTheme = theme;
}

// An unknown path returns null without a log line, which lets LoadTheme try the default quietly.
// An instance lacking the GamePlayThemes component is destroyed here, so no stray node stays
// behind.
GamePlayThemes* ThemeSetting::LoadInResource(std::string_view path) {
    if (!platform::Templates::Has(path)) return nullptr;
    platform::Node* n = platform::Templates::Instantiate(path, node());
    GamePlayThemes* theme = n ? n->GetComponent<GamePlayThemes>() : nullptr;
    if (!theme) {
        platform::Log::Error("Can't load theme : " + std::string(path));
        if (n) platform::Destroy(n);
        return nullptr;
    }
    return theme;
}
