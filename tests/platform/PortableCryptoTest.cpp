// The plain C++ digest and cipher (the browser build's) against OpenSSL's: the same known vectors
// through both, then byte-for-byte agreement on every length across the block and padding edges.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/PortableCrypto.h"
#include "platform/crypto/desktop/OpenSslCrypto.h"

using platform::Crypto;
using platform::CryptoBackend;

namespace {

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
std::string Hex(const Crypto::Md5Digest& d) {
    return Hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}
std::string Unhex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}
Crypto::TripleDesKey KeyOf(std::string_view hex) {
    const std::string bytes = Unhex(hex);
    Crypto::TripleDesKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(bytes[i]);
    return key;
}

class BothBackends : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstallDesktopCrypto();
        openssl_ = Crypto::Backend();
        ASSERT_NE(openssl_, nullptr);
    }
    platform::PortableCrypto portable_;
    CryptoBackend* openssl_ = nullptr;
    std::array<std::pair<const char*, CryptoBackend*>, 2> all() {
        return {{{"openssl", openssl_}, {"portable", &portable_}}};
    }
};

TEST_F(BothBackends, Md5GivesTheReferenceDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {[] {
             std::string s;
             for (int i = 0; i < 8; ++i) s += "1234567890";
             return s;
         }(),
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (auto [name, backend] : all())
        for (const auto& [text, digest] : cases) {
            auto d = backend->Md5(text);
            ASSERT_TRUE(d.ok()) << name;
            EXPECT_EQ(Hex(*d), digest) << name << ", " << text.size() << " bytes";
        }
}

TEST_F(BothBackends, TripleDesGivesTheReferenceBlocks) {
    struct Case {
        const char* key;
        std::string plain;
        const char* cipherPrefix;
    };
    const Case cases[] = {
        // Two equal halves make single DES: the textbook example key and block.
        {"133457799bbcdff1133457799bbcdff1", Unhex("0123456789abcdef"), "85e813540f0ab405"},
        // The cache files' own shape: two different halves, a short text padded to one block.
        {"00112233445566778899aabbccddeeff", "hello world", "e1e5b73537977cdf63b9dd7fc0d6ee5a"},
    };
    for (auto [name, backend] : all())
        for (const Case& c : cases) {
            auto sealed = backend->TripleDesEcb(KeyOf(c.key), c.plain, true);
            ASSERT_TRUE(sealed.ok()) << name;
            EXPECT_EQ(Hex(*sealed).substr(0, strlen(c.cipherPrefix)), c.cipherPrefix) << name << " " << c.key;
        }
}

// Every length from 0 to 130 bytes (both MD5 tail shapes, every padding length), random bytes and
// keys: the two back ends agree on the digest and the ciphertext and read each other's output.
TEST_F(BothBackends, AgreeOnEveryLengthAndReadEachOther) {
    std::mt19937 rng(7);
    for (size_t n = 0; n <= 130; ++n) {
        std::string bytes(n, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        Crypto::TripleDesKey key;
        for (uint8_t& k : key) k = static_cast<uint8_t>(rng());

        EXPECT_EQ(Hex(*openssl_->Md5(bytes)), Hex(*portable_.Md5(bytes))) << n;
        auto a = openssl_->TripleDesEcb(key, bytes, true);
        auto b = portable_.TripleDesEcb(key, bytes, true);
        ASSERT_TRUE(a.ok() && b.ok()) << n;
        EXPECT_EQ(Hex(*a), Hex(*b)) << n;
        auto back = portable_.TripleDesEcb(key, *a, false);
        ASSERT_TRUE(back.ok()) << n << ": " << back.error();
        EXPECT_EQ(*back, bytes);
        EXPECT_EQ(*openssl_->TripleDesEcb(key, *b, false), bytes) << n;
    }
}

TEST_F(BothBackends, RefuseTheSameBrokenCiphertexts) {
    const Crypto::TripleDesKey key = KeyOf("00112233445566778899aabbccddeeff");
    const std::string sealed = *portable_.TripleDesEcb(key, "hello world", true);
    std::string damaged = sealed;
    damaged.back() ^= 0x5a;
    // Whole blocks whose plaintext ends in a zero byte, or in a pad length the bytes before it do not
    // repeat.
    const std::string zeroPad = openssl_->TripleDesEcb(key, std::string(8, '\0'), true)->substr(0, 8);
    const std::string unevenPad =
        openssl_->TripleDesEcb(key, std::string("abcdef\x01\x02", 8), true)->substr(0, 8);
    const std::pair<const char*, std::string> bad[] = {
        {"empty", ""},
        {"not whole blocks", sealed.substr(0, 15)},
        {"damaged padding", damaged},
        {"pad byte zero", zeroPad},
        {"pad bytes differ", unevenPad},
    };
    for (auto [name, backend] : all())
        for (const auto& [what, cipher] : bad)
            EXPECT_FALSE(backend->TripleDesEcb(key, cipher, false).ok()) << name << ": " << what;
}

}  // namespace
