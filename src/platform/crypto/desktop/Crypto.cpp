/*
 * Implements the digest, Base64 and Triple-DES directly on OpenSSL's EVP calls. Both cipher entry
 * points go through RunCipher and differ only in a direction flag. Base64Decode strips blanks and
 * checks the shape itself before it hands the text to OpenSSL. The cipher and the decoder work in
 * pairs of Update and Final calls: Final writes after what Update wrote, and the two counts
 * together give the true length.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>

namespace platform {
namespace {

// Frees the context on every return path, error returns included.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

struct DecodeCtxDeleter {
    void operator()(EVP_ENCODE_CTX* c) const { EVP_ENCODE_CTX_free(c); }
};

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

Expected<std::string> RunCipher(const Crypto::TripleDesKey& key, std::string_view in, bool encrypt) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return MakeError("cipher context unavailable");
    // ECB takes no IV, hence the null. Padding is on by default in an EVP context, which gives the
    // PKCS#7 behaviour.
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        return MakeError("Triple-DES unavailable");
    // Runs before the cast to int below, and leaves room for the 16 extra bytes.
    if (in.size() > static_cast<size_t>(INT32_MAX) - 16) return MakeError("input too large");
    std::string out(in.size() + 16, '\0');
    int n = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // When decrypting, Update holds back the last block, as it may be padding: 8 bytes that hold 5
    // of text give n = 0, then tail = 5.
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return MakeError("cipher failed");
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        return MakeError(encrypt ? "cipher failed" : "wrong length or bad padding");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace

Crypto::Md5Digest Crypto::Md5(std::string_view bytes) {
    Md5Digest digest{};
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_md5(), nullptr);
    return digest;
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    // The extra byte takes the terminating zero that EVP_EncodeBlock writes but leaves out of its
    // count: 4 bytes need 9 and return 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    // EVP_EncodeBlock writes no line breaks, unlike the streaming encoder.
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

Expected<std::string> Crypto::Base64Decode(std::string_view text) {
    // Check the shape first: OpenSSL's decoder is lenient about what follows the padding.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!IsBase64Space(c)) clean.push_back(c);
    if (clean.size() % 4 != 0) return MakeError("not Base64: length is not a multiple of 4");
    // Stops at two, so a third "=" is refused as an unexpected character.
    size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i + pad < clean.size(); ++i)
        if (!IsBase64Char(clean[i])) return MakeError("not Base64: unexpected character");
    if (clean.empty()) return std::string();

    std::unique_ptr<EVP_ENCODE_CTX, DecodeCtxDeleter> ctx(EVP_ENCODE_CTX_new());
    if (!ctx) return MakeError("decoder unavailable");
    EVP_DecodeInit(ctx.get());
    std::string out(clean.size() / 4 * 3 + 3, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    // 0 is no error here: it marks the end of the data, reached when padding is seen, so only
    // negatives fail.
    if (EVP_DecodeUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(clean.data()),
                         static_cast<int>(clean.size())) < 0)
        return MakeError("not Base64");
    int tail = 0;
    if (EVP_DecodeFinal(ctx.get(), o + n, &tail) < 0) return MakeError("not Base64");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

Expected<std::string> Crypto::TripleDesEcbEncrypt(const TripleDesKey& key, std::string_view plain) {
    return RunCipher(key, plain, true);
}

Expected<std::string> Crypto::TripleDesEcbDecrypt(const TripleDesKey& key, std::string_view cipher) {
    return RunCipher(key, cipher, false);
}

}  // namespace platform
