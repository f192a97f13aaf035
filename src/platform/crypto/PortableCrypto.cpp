/*
 * Computes MD5 digests and two-key Triple-DES in ECB mode with integer arithmetic alone. Md5 cuts
 * its input into 64-byte blocks that Md5Block folds into a four-word state, the last of them
 * padded. TripleDesEcb expands each key half through KeySchedule, then runs every 8-byte block
 * through DesBlock three times, with padding added before encryption and checked after decryption.
 * The helpers keep no state between calls.
 */
#include "platform/crypto/PortableCrypto.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// ---- MD5 -------------------------------------------------------------------------------------

constexpr uint32_t kMd5K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Left rotation for each step, one row per sixteen steps. The amounts lie between 4 and 23, which
// keeps both shifts in RotateLeft inside 1 to 31.
constexpr int kMd5Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                               5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                               4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                               6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Needs n from 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t RotateLeft(uint32_t x, int n) { return x << n | x >> (32 - n); }

void Md5Block(std::array<uint32_t, 4>& state, const uint8_t* block) {
    uint32_t m[16];
    // Words are put together byte by byte, low byte first, so host byte order and the alignment of
    // block do not matter.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // f mixes b, c and d, and g picks the message word. The factors 1, 5, 3 and 7 are odd, so
        // each run of sixteen steps uses every word once.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + RotateLeft(a + f + kMd5K[i] + m[g], kMd5Shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the earlier state, rather than replacing it, chains each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

Crypto::Md5Digest Md5Of(std::string_view bytes) {
    std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t whole = bytes.size() / 64 * 64;
    for (size_t i = 0; i < whole; i += 64) Md5Block(state, p + i);
    // The tail: a one bit, zeros, and the length in bits (little-endian) fill one or two blocks.
    uint8_t tail[128] = {};
    const size_t rest = bytes.size() - whole;
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (rest) std::memcpy(tail, p + whole, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 free: a rest of 55 just fits one block, 56 needs
    // a second.
    const size_t tailSize = rest < 56 ? 64 : 128;
    // Counts the whole message, not just the tail; "abc" gives 24, stored in tail[56].
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = uint8_t(bits >> (8 * i));
    for (size_t i = 0; i < tailSize; i += 64) Md5Block(state, tail + i);
    Crypto::Md5Digest digest;
    for (int i = 0; i < 16; ++i) digest[i] = uint8_t(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

// ---- DES ---------------------------------------------------------------------------------------
// Tables number bits from 1 at the most significant end, as the standard does.

constexpr uint8_t kInitialPermutation[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr uint8_t kFinalPermutation[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                           38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                           36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                           34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Taken six at a time, the entries are four neighbouring bits plus the one on either side,
// wrapping between 32 and 1, so edge bits feed two S-boxes.
constexpr uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Leaves out 8, 16 and so on up to 64, so the lowest bit of each key byte has no effect.
constexpr uint8_t kKeyChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                     63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kKeyChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                     26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                     51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn, so both key halves end where they started.
constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Output bit i (from the top) is input bit table[i] of an inBits-wide value.
uint64_t Permute(uint64_t in, const uint8_t* table, int n, int inBits) {
    // Entry 1 of a 64-bit input shifts by 63 and so reads the top bit. The result sits in the low
    // n bits.
    uint64_t out = 0;
    for (int i = 0; i < n; ++i) out = out << 1 | ((in >> (inBits - table[i])) & 1);
    return out;
}

using Subkeys = std::array<uint64_t, 16>;  // 48 bits each

Subkeys KeySchedule(const uint8_t* key8) {
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i) key = key << 8 | key8[i];
    const uint64_t both = Permute(key, kKeyChoice1, 56, 64);
    uint32_t c = uint32_t(both >> 28) & 0xFFFFFFF, d = uint32_t(both) & 0xFFFFFFF;
    Subkeys keys;
    for (int r = 0; r < 16; ++r) {
        const int s = kKeyShifts[r];
        // A 28-bit rotation held in 32 bits; the mask drops the bits that spilled past the top,
        // which would otherwise leak into later rotations.
        c = ((c << s) | (c >> (28 - s))) & 0xFFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0xFFFFFFF;
        keys[r] = Permute(uint64_t(c) << 28 | d, kKeyChoice2, 48, 56);
    }
    return keys;
}

// Widens half to 48 bits to match the subkey, then the S-boxes bring it back to 32. It need not be
// invertible, because DesBlock only XORs its result.
uint32_t RoundFunction(uint32_t half, uint64_t subkey) {
    const uint64_t x = Permute(half, kExpansion, 48, 32) ^ subkey;
    uint32_t out = 0;
    for (int box = 0; box < 8; ++box) {
        const unsigned six = unsigned(x >> (42 - 6 * box)) & 63;
        // The outer two of the six bits choose the row, the inner four the column: 45 (101101)
        // gives row 3, column 6, entry 54.
        const unsigned row = (six >> 4 & 2) | (six & 1);
        const unsigned col = six >> 1 & 15;
        out = out << 4 | kSBoxes[box][row * 16 + col];
    }
    return uint32_t(Permute(out, kRoundPermutation, 32, 32));
}

// Decryption is the same walk with the subkeys in reverse order, since each round undoes itself
// given the same key.
uint64_t DesBlock(uint64_t block, const Subkeys& keys, bool decrypt) {
    const uint64_t ip = Permute(block, kInitialPermutation, 64, 64);
    uint32_t left = uint32_t(ip >> 32), right = uint32_t(ip);
    for (int r = 0; r < 16; ++r) {
        const uint32_t next = left ^ RoundFunction(right, keys[decrypt ? 15 - r : r]);
        left = right;
        right = next;
    }
    // The halves go back swapped, right on top; without that, running the rounds again with
    // reversed keys would not restore the block.
    return Permute(uint64_t(right) << 32 | left, kFinalPermutation, 64, 64);
}

}  // namespace

Expected<Crypto::Md5Digest> PortableCrypto::Md5(std::string_view bytes) { return Md5Of(bytes); }

// Two-key EDE: encrypt with k1, decrypt with k2, encrypt with k1 (and the reverse to decrypt).
Expected<std::string> PortableCrypto::TripleDesEcb(const Crypto::TripleDesKey& key, std::string_view in,
                                                   bool encrypt) {
    // Ciphertext is at least one whole block, because encryption pads even empty input. This also
    // keeps data.back() below valid.
    if (!encrypt && (in.empty() || in.size() % 8 != 0)) return MakeError("wrong length or bad padding");
    const Subkeys k1 = KeySchedule(key.data()), k2 = KeySchedule(key.data() + 8);
    std::string data(in);
    // Adds 1 to 8 bytes, each holding the count: 5 bytes get three of value 3, 8 bytes get eight
    // of value 8, so there is always padding to remove.
    if (encrypt) data.append(8 - in.size() % 8, char(8 - in.size() % 8));
    for (size_t i = 0; i < data.size(); i += 8) {
        uint64_t block = 0;
        for (int b = 0; b < 8; ++b) block = block << 8 | uint8_t(data[i + b]);
        // The innermost call runs first, so the decrypt line peels off the encrypt line's steps in
        // reverse.
        block = encrypt ? DesBlock(DesBlock(DesBlock(block, k1, false), k2, true), k1, false)
                        : DesBlock(DesBlock(DesBlock(block, k1, true), k2, false), k1, true);
        for (int b = 0; b < 8; ++b) data[i + b] = char(block >> (56 - 8 * b));
    }
    if (encrypt) return data;
    const uint8_t pad = uint8_t(data.back());
    // The range check comes before the subtraction below: with size at least 8 and pad at most 8,
    // the start index cannot wrap.
    if (pad < 1 || pad > 8) return MakeError("wrong length or bad padding");
    for (size_t i = data.size() - pad; i < data.size(); ++i)
        if (uint8_t(data[i]) != pad) return MakeError("wrong length or bad padding");
    data.erase(data.end() - pad, data.end());  // not resize(): g++ 12 takes that for an overflow
    return data;
}

void InstallPortableCrypto() {
    // Built on the first call and reused after; calling again puts this back end in place of
    // another.
    static PortableCrypto backend;
    Crypto::SetBackend(&backend);
}

}  // namespace platform
