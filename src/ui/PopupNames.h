#pragma once
// Names of the small dialogs, each the name of a template under PopupController's "Popups" folder.
namespace Tiny {
struct PopupNames {
    static constexpr const char* Setting = "Setting";
    static constexpr const char* Rating = "Rating";
    static constexpr const char* Confirm = "Confirm";
    static constexpr const char* WatchAds = "WatchAds";
    static constexpr const char* SongList = "SongList";
};
}  // namespace Tiny
