/*
 * Picks a theme name, instantiates its template under this node and keeps the result in
 * currentTheme. OnInitTheme chooses between the song's theme and the default, then LoadTheme
 * replaces whatever was loaded before. themesPath and defaultThemeName must be set first.
 */
#include "gameplay/themes/ThemeSetting.h"

#include "gameplay/themes/GamePlayThemes.h"
#include "gameplay/themes/ThemeLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Templates.h"
#include "session/PlaySession.h"

void ThemeSetting::OnInitTheme() {
    // The shipped themes are registered on first use, unless a screen registered its own.
    if (themesPath == "Themes" && !platform::Templates::Has(themesPath + "/" + defaultThemeName))
        ThemeLibrary::RegisterShipped();
    const std::string wanted = session ? session->Record().SongTheme() : std::string();
    LoadTheme(wanted.empty() ? std::string_view(defaultThemeName) : std::string_view(wanted));
}

// The old theme is destroyed before the new one is looked up, so if the default fails as well,
// currentTheme stays null.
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
    // The node carries the requested name even when the default theme was loaded in its place.
    theme->node()->name = std::string(themeName);
    theme->node()->localScale = platform::Vec3::one();
    currentTheme = theme;
}

GamePlayThemes* ThemeSetting::LoadInResource(std::string_view path) {
    if (!platform::Templates::Has(path)) return nullptr;
    platform::Node* n = platform::Templates::Instantiate(path, node());
    GamePlayThemes* theme = n ? n->GetComponent<GamePlayThemes>() : nullptr;
    if (!theme) {
        platform::Log::Error("Can't load theme : " + std::string(path));
        // An instance without a GamePlayThemes component is destroyed, so it does not linger under
        // this node.
        if (n) platform::Destroy(n);
        return nullptr;
    }
    return theme;
}
