/*
 * Checks the static Crypto interface against fixed answers: MD5 digests, Base64 in both
 * directions, and two-key Triple DES in ECB mode. The digest and the cipher go through a back end
 * shared by the whole process, while Base64 works without one. Binary results pass through Hex and
 * Unhex so that they can be compared as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Crypto.h"

using platform::Crypto;

namespace {
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned char because a negative char would index before the digit
    // table. Byte 0xe1 gives digits[14] and digits[1], so "e1".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
std::string Unhex(std::string_view hex) {
    std::string out;
    // Stops before a lone last digit, so an odd-length text loses it. std::stoi throws when a pair
    // does not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}
const Crypto::TripleDesKey kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
}  // namespace

TEST(Crypto, Md5MatchesKnownDigests) {
    auto hex = [](const Crypto::Md5Digest& d) {
        return Hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    };
    EXPECT_EQ(hex(*Crypto::Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(*Crypto::Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Crypto, Base64EncodesWithPaddingAndNoLineBreaks) {
    // Lengths zero to six cover each remainder modulo three twice or more: remainder one ends in
    // "==", two in "=", none has no padding.
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Crypto::Base64Encode(plain), encoded);
        auto back = Crypto::Base64Decode(encoded);
        ASSERT_TRUE(back.ok()) << encoded;
        EXPECT_EQ(*back, plain);
    }
    std::string long_(200, 'x');
    // 200 bytes encode to 268 characters, far beyond the 64 or 76 at which some encoders wrap
    // lines.
    EXPECT_EQ(Crypto::Base64Encode(long_).find('\n'), std::string::npos);
    EXPECT_EQ(*Crypto::Base64Decode(Crypto::Base64Encode(long_)), long_);
}

TEST(Crypto, Base64DecodeSkipsWhitespaceAndRejectsMalformedText) {
    EXPECT_EQ(*Crypto::Base64Decode(" Zm9v\r\nYmFy\t"), "foobar");
    for (const char* bad :
         {"Zg=", "Zm9v!", "Zg==Zg==", "====", "Z===", "Zm9", "-_8=", "Zm9v\x80YmFy", "hello world"})
        EXPECT_FALSE(Crypto::Base64Decode(bad).ok()) << bad;
}

TEST(Crypto, TwoKeyTripleDesUsesTheFirstHalfAsThirdKey) {
    // Reference: openssl enc -des-ede3 -K <k1 k2 k1> -nosalt
    auto sealed = Crypto::TripleDesEcbEncrypt(kKey, "hello world");
    ASSERT_TRUE(sealed.ok());
    EXPECT_EQ(Hex(*sealed), "e1e5b73537977cdf63b9dd7fc0d6ee5a");
    auto plain = Crypto::TripleDesEcbDecrypt(kKey, *sealed);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, "hello world");
}

TEST(Crypto, TripleDesPadsWholeBlocksAndRejectsBrokenCiphertext) {
    EXPECT_EQ(Crypto::TripleDesEcbEncrypt(kKey, "")->size(), 8u);
    // Padding is added even to whole blocks, so 8 bytes become 16 and empty input becomes 8.
    EXPECT_EQ(Crypto::TripleDesEcbEncrypt(kKey, "12345678")->size(), 16u);  // a full block of padding
    std::string sealed = Unhex("e1e5b73537977cdf63b9dd7fc0d6ee5a");
    EXPECT_FALSE(Crypto::TripleDesEcbDecrypt(kKey, sealed.substr(0, 15)).ok());  // not whole blocks
    EXPECT_FALSE(Crypto::TripleDesEcbDecrypt(kKey, "").ok());
    std::string damaged = sealed;
    damaged.back() ^= 0x5a;  // scrambles the last block, padding included
    EXPECT_FALSE(Crypto::TripleDesEcbDecrypt(kKey, damaged).ok());
}

TEST(Crypto, WithoutABackEndTheDigestAndCipherFailAndBase64StillWorks) {
    // The back end is process-wide, so it is kept here and put back on the last line. The checks
    // between are EXPECT, not ASSERT, because an early return would leave the later tests without
    // a back end.
    platform::CryptoBackend* installed = Crypto::Backend();
    Crypto::SetBackend(nullptr);
    EXPECT_FALSE(Crypto::Md5("abc").ok());
    EXPECT_FALSE(Crypto::TripleDesEcbEncrypt(kKey, "x").ok());
    EXPECT_FALSE(Crypto::TripleDesEcbDecrypt(kKey, std::string(8, 'x')).ok());
    EXPECT_EQ(Crypto::Base64Encode("foob"), "Zm9vYg==");
    Crypto::SetBackend(installed);
}
