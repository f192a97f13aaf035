#pragma once
// Opens a web address in the player's browser or store app: on the desktop through the system's URL
// opener, in the browser build in a new tab. Only http and https addresses are handed over.
#include <string>
#include <string_view>

#include "platform/core/Expected.h"

namespace platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Starts opening `url` (already checked) and returns without waiting for the browser.
    virtual Status Open(const std::string& url) = 0;

    // The installed opener, or null when the host installed none.
    static UrlOpener* Current();
    static void SetCurrent(UrlOpener* opener);
};

// True for an http or https address with a host and no spaces or control characters.
bool IsWebAddress(std::string_view url);

// Checks the address and hands it to the installed opener; an error names why nothing opened.
Status OpenURL(const std::string& url);

}  // namespace platform
