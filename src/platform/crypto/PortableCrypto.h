#pragma once
// The digest and the cipher in plain C++ (MD5 as RFC 1321 gives it, DES as FIPS 46-3 gives it), for a
// platform without a crypto library: the browser build installs it. Slower than OpenSSL, but the
// enciphered cache files it reads are a few kilobytes.
#include "platform/crypto/Crypto.h"

namespace platform {

class PortableCrypto final : public CryptoBackend {
public:
    Expected<Crypto::Md5Digest> Md5(std::string_view bytes) override;
    Expected<std::string> TripleDesEcb(const Crypto::TripleDesKey& key, std::string_view in,
                                       bool encrypt) override;
};

// Installs a PortableCrypto that lives until the process ends. Safe to call more than once.
void InstallPortableCrypto();

}  // namespace platform
