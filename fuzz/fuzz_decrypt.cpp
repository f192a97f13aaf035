// Decrypt takes text from the data directory, which anyone with the device can change. It must give
// text or "" for any input, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/XLoader.h"
#include "platform/core/Utf8.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/desktop/OpenSslCrypto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool installed = (platform::InstallDesktopCrypto(), true);
    (void)installed;
    static const std::string pass = "Fz7kQ2mW9xLp4vR8tN3b";
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Odd first byte: the rest is ciphertext, Base64-encoded here so that the cipher and the padding
    // check see arbitrary blocks; even: the rest is the stored text itself.
    std::string out = (data[0] & 1) ? XLoader::Decrypt(platform::Crypto::Base64Encode(rest), pass)
                                    : XLoader::Decrypt(rest, pass);
    if (!platform::Utf8::IsValid(out)) __builtin_trap();
    // Whatever reads back as ASCII text survives another round trip unchanged.
    bool ascii = true;
    for (unsigned char c : out) ascii = ascii && c < 0x80;
    if (ascii && XLoader::Decrypt(XLoader::Encrypt(out, pass), pass) != out) __builtin_trap();
    return 0;
}
