/*
 * Checks that an address is a web address and passes it to the opener the host installed, which is
 * neither owned nor locked here.
 */
#include "platform/services/UrlOpener.h"

#include <cctype>

namespace platform {
namespace {
UrlOpener* installedOpener = nullptr;

bool HasSchemePrefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

UrlOpener* UrlOpener::Current() { return installedOpener; }
void UrlOpener::SetCurrent(UrlOpener* opener) { installedOpener = opener; }

bool IsWebAddress(std::string_view url) {
    size_t rest = 0;
    if (HasSchemePrefix(url, "https://"))
        rest = 8;
    else if (HasSchemePrefix(url, "http://"))
        rest = 7;
    else
        return false;
    // `rest` is the index just after the scheme, so an address that ends there or goes on with a
    // slash is refused.
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

Status OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) return MakeError("not a web address: \"" + url + "\"");
    if (!installedOpener) return MakeError("no way to open web addresses here");
    return installedOpener->Open(url);
}

}  // namespace platform
