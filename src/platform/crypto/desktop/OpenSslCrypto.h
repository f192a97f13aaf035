#pragma once
// Installs the desktop crypto back end (OpenSSL's libcrypto) as the current one. Safe to call more
// than once; it lives until the process ends.
namespace platform {

void InstallDesktopCrypto();

}  // namespace platform
