#pragma once
// Hashing, Base64 and the block cipher used for enciphered cache files. Base64 is plain code; the
// digest and the cipher come from the installed back end (OpenSSL on the desktop through
// InstallDesktopCrypto, a browser build installs its own). Without one they fail with a reason.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Expected.h"

namespace platform {

class CryptoBackend;

class Crypto {
public:
    using Md5Digest = std::array<uint8_t, 16>;
    // Two-key Triple-DES: bytes 0-7 are the first and third DES key, bytes 8-15 the second.
    using TripleDesKey = std::array<uint8_t, 16>;

    static Expected<Md5Digest> Md5(std::string_view bytes);

    // Standard alphabet with "=" padding.
    static std::string Base64Encode(std::string_view bytes);
    // Accepts the standard alphabet with correct padding; spaces, tabs and line breaks are skipped.
    // Anything else (a wrong length, a stray character, data after the padding) is an error.
    static Expected<std::string> Base64Decode(std::string_view text);

    // Triple-DES in ECB mode with PKCS#7 padding.
    static Expected<std::string> TripleDesEcbEncrypt(const TripleDesKey& key, std::string_view plain);
    static Expected<std::string> TripleDesEcbDecrypt(const TripleDesKey& key, std::string_view cipher);

    // The installed back end, or null.
    static CryptoBackend* Backend();
    static void SetBackend(CryptoBackend* backend);
};

// What a platform supplies: a digest and a block cipher.
class CryptoBackend {
public:
    virtual ~CryptoBackend() = default;
    virtual Expected<Crypto::Md5Digest> Md5(std::string_view bytes) = 0;
    virtual Expected<std::string> TripleDesEcb(const Crypto::TripleDesKey& key, std::string_view in,
                                               bool encrypt) = 0;
};

}  // namespace platform
