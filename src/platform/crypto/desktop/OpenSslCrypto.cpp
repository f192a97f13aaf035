/*
 * Supplies a CryptoBackend built on OpenSSL's EVP interface and installs it in Crypto. Once
 * InstallDesktopCrypto has run, digest and cipher calls made through the installed back end land
 * in OpenSslCrypto, which turns OpenSSL failures into errors. RunCipher does the cipher work for
 * both directions.
 */
#include "platform/crypto/desktop/OpenSslCrypto.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>

#include "platform/crypto/Crypto.h"

namespace platform {
namespace {

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

Expected<std::string> RunCipher(const Crypto::TripleDesKey& key, std::string_view in, bool encrypt) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return MakeError("cipher context unavailable");
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        return MakeError("Triple-DES unavailable");
    // Keeps the length within int, which the EVP call takes, with the 16 spare bytes counted in.
    if (in.size() > static_cast<size_t>(INT32_MAX) - 16) return MakeError("input too large");
    std::string out(in.size() + 16, '\0');
    int n = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return MakeError("cipher failed");
    int tail = 0;
    // Writes at o + n, after Update's output. Encrypting, this is the padded last block, present
    // even for empty input; decrypting, it is where bad padding shows.
    if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        return MakeError(encrypt ? "cipher failed" : "wrong length or bad padding");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

class OpenSslCrypto final : public CryptoBackend {
public:
    Expected<Crypto::Md5Digest> Md5(std::string_view bytes) override {
        Crypto::Md5Digest digest{};
        unsigned int len = 0;
        if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_md5(), nullptr) != 1)
            return MakeError("MD5 unavailable");
        return digest;
    }
    Expected<std::string> TripleDesEcb(const Crypto::TripleDesKey& key, std::string_view in,
                                       bool encrypt) override {
        return RunCipher(key, in, encrypt);
    }
};

}  // namespace

// The static object is made once, so a repeated call sets the same pointer again.
void InstallDesktopCrypto() {
    static OpenSslCrypto backend;
    Crypto::SetBackend(&backend);
}

}  // namespace platform
