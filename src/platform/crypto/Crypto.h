#pragma once
// Hashing, Base64 and the block cipher used for enciphered cache files. The desktop build implements
// these over OpenSSL (desktop/Crypto.cpp); a browser build brings its own implementation.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Expected.h"

namespace platform {

class Crypto {
public:
    using Md5Digest = std::array<uint8_t, 16>;
    // Two-key Triple-DES: bytes 0-7 are the first and third DES key, bytes 8-15 the second.
    using TripleDesKey = std::array<uint8_t, 16>;

    static Md5Digest Md5(std::string_view bytes);

    // Standard alphabet with "=" padding.
    static std::string Base64Encode(std::string_view bytes);
    // Accepts the standard alphabet with correct padding; spaces, tabs and line breaks are skipped.
    // Anything else (a wrong length, a stray character, data after the padding) is an error.
    static Expected<std::string> Base64Decode(std::string_view text);

    // Triple-DES in ECB mode with PKCS#7 padding.
    static Expected<std::string> TripleDesEcbEncrypt(const TripleDesKey& key, std::string_view plain);
    static Expected<std::string> TripleDesEcbDecrypt(const TripleDesKey& key, std::string_view cipher);
};

}  // namespace platform
