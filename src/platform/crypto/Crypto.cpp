/*
 * Hands the digest and the cipher to one process-wide back end and does Base64 itself. SetBackend
 * must have run before Md5 or the Triple-DES calls can succeed; until then they return the
 * NoBackend error, while Base64 works regardless. The encoder and decoder both pass data through a
 * 24-bit group: three bytes on one side, four 6-bit characters on the other.
 */
#include "platform/crypto/Crypto.h"

namespace platform {
namespace {
// Not owned: nothing here deletes it, so the installed object must outlive its use.
CryptoBackend* g_backend = nullptr;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

Error NoBackend() { return MakeError("no crypto back end installed"); }
}  // namespace

CryptoBackend* Crypto::Backend() { return g_backend; }
void Crypto::SetBackend(CryptoBackend* backend) { g_backend = backend; }

Expected<Crypto::Md5Digest> Crypto::Md5(std::string_view bytes) {
    if (!g_backend) return NoBackend();
    return g_backend->Md5(bytes);
}

Expected<std::string> Crypto::TripleDesEcbEncrypt(const TripleDesKey& key, std::string_view plain) {
    if (!g_backend) return NoBackend();
    return g_backend->TripleDesEcb(key, plain, true);
}

Expected<std::string> Crypto::TripleDesEcbDecrypt(const TripleDesKey& key, std::string_view cipher) {
    if (!g_backend) return NoBackend();
    return g_backend->TripleDesEcb(key, cipher, false);
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give 4 * (6 / 3) = 8 characters.
    out.reserve(4 * ((bytes.size() + 2) / 3));
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    // One or two bytes are left; the missing ones count as zero bits and show as "==" or "=".
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Expected<std::string> Crypto::Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!IsBase64Space(c)) clean.push_back(c);
    if (clean.size() % 4 != 0) return MakeError("not Base64: length is not a multiple of 4");
    // Counts at most two, so a third "=", or one further in, fails the alphabet check below.
    size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i + pad < clean.size(); ++i)
        if (Base64Value(clean[i]) < 0) return MakeError("not Base64: unexpected character");

    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int d = clean[i + k] == '=' ? 0 : Base64Value(clean[i + k]);
            v = v << 6 | uint32_t(d);
        }
        // Only the last group drops bytes. "QQ==" gives v = 0x410000 with pad 2, so n = 1 and just
        // 0x41 comes out.
        const bool last = i + 4 == clean.size();
        const size_t n = last ? 3 - pad : 3;
        for (size_t k = 0; k < n; ++k) out += char((v >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

}  // namespace platform
