/*
 * Turns a byte string into the square of dark and light modules of a QR code. EncodeText picks the
 * smallest version that holds the text, packs the bits into bytes, adds check bytes per block and
 * interleaves the blocks. The private constructor then draws the fixed patterns, fills the
 * remaining modules with those codewords and keeps the mask with the lowest penalty. The fixed
 * patterns must come first, because isFunction_, which they set, tells both the filling and the
 * masking which modules to leave alone.
 */
#include "platform/social/QrCode.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// The two tables below and the length field in EncodeText stop at this version; raising it means
// extending the tables too.
constexpr int kMaxVersion = 10;
// Medium error correction, by version (index 0 unused).
constexpr int kEccPerBlock[kMaxVersion + 1] = {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26};
constexpr int kBlocks[kMaxVersion + 1] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5};
// The format field's two-bit value for medium correction; it has to agree with the two tables
// above.
constexpr int kFormatBitsM = 0;

// Counts the modules left for codewords once the fixed patterns are taken out. Version 1 gives
// 208, or 26 bytes; version 2 gives 384 - 25 = 359, or 44 bytes with 7 modules over.
int RawDataModules(int ver) {
    int result = (16 * ver + 128) * ver + 64;
    if (ver >= 2) {
        const int align = ver / 7 + 2;
        result -= (25 * align - 10) * align - 55;
        if (ver >= 7) result -= 36;
    }
    return result;
}

// Version 1 has 26 - 10 * 1 = 16 bytes for data, and version 10 has 346 - 26 * 5 = 216.
int DataCodewords(int ver) { return RawDataModules(ver) / 8 - kEccPerBlock[ver] * kBlocks[ver]; }

// Multiplies in the 256-element field used by Reed-Solomon, from the top bit of y down, reducing
// by 0x11D whenever a shift leaves eight bits. For example 0x80 times 2 is 0x100 ^ 0x11D = 0x1D.
uint8_t Multiply(uint8_t x, uint8_t y) {
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return static_cast<uint8_t>(z);
}

// Centres are spaced evenly back from the far edge, and inserting at index 1 keeps them ascending
// behind the fixed 6. Version 7 has size 45, count 3 and step 16, which gives 6, 22, 38.
std::vector<int> AlignmentPositions(int ver) {
    if (ver == 1) return {};
    const int count = ver / 7 + 2;
    const int size = ver * 4 + 17;
    const int step = (ver * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> result{6};
    for (int i = 0, pos = size - 7; i < count - 1; ++i, pos -= step) result.insert(result.begin() + 1, pos);
    return result;
}

bool MaskBit(int mask, int x, int y) {
    switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (x / 3 + y / 2) % 2 == 0;
        case 5:
            return x * y % 2 + x * y % 3 == 0;
        case 6:
            return (x * y % 2 + x * y % 3) % 2 == 0;
        default:
            return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

}  // namespace

// Builds the generator polynomial, then divides the data by it and returns the remainder. The
// divisor's leading 1 is not stored, so degree 2 yields {3, 2}. The degree must be at least 1.
std::vector<uint8_t> QrCode::ErrorCorrection(const std::vector<uint8_t>& data, int degree) {
    std::vector<uint8_t> divisor(static_cast<size_t>(degree), 0);
    divisor.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (size_t j = 0; j < divisor.size(); ++j) {
            divisor[j] = Multiply(divisor[j], root);
            // With j rising, divisor[j + 1] still holds its value from the previous round, which
            // the product needs.
            if (j + 1 < divisor.size()) divisor[j] ^= divisor[j + 1];
        }
        root = Multiply(root, 0x02);
    }
    std::vector<uint8_t> result(divisor.size(), 0);
    for (uint8_t b : data) {
        // One step of long division: the leading remainder byte joins the next data byte, and the
        // rest shifts up by one.
        const uint8_t factor = b ^ result.front();
        result.erase(result.begin());
        result.push_back(0);
        for (size_t i = 0; i < result.size(); ++i) result[i] ^= Multiply(divisor[i], factor);
    }
    return result;
}

Expected<QrCode> QrCode::EncodeText(std::string_view text) {
    int ver = 1;
    // Four mode bits, the length field and the text. In version 1, 14 bytes need 124 of 128 bits
    // and fit; 15 need 132 and move to version 2.
    auto bitsNeeded = [&](int v) { return 4 + (v < 10 ? 8 : 16) + static_cast<int>(text.size()) * 8; };
    while (ver <= kMaxVersion && bitsNeeded(ver) > DataCodewords(ver) * 8) ++ver;
    if (ver > kMaxVersion)
        return MakeError("text too long for a QR code (" + std::to_string(text.size()) + " bytes)");

    std::vector<bool> bits;
    auto put = [&bits](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    };
    put(0x4, 4);  // byte mode
    put(static_cast<uint32_t>(text.size()), ver < 10 ? 8 : 16);
    for (unsigned char c : text) put(c, 8);
    const size_t capacity = static_cast<size_t>(DataCodewords(ver)) * 8;
    // Header and text end four bits into a byte, so these four zeros complete it and the alignment
    // below adds nothing.
    put(0, static_cast<int>(std::min<size_t>(4, capacity - bits.size())));
    put(0, static_cast<int>((8 - bits.size() % 8) % 8));
    // The xor switches the filler between 0xEC and 0x11 until the data area is full.
    for (uint32_t pad = 0xEC; bits.size() < capacity; pad ^= 0xEC ^ 0x11) put(pad, 8);

    std::vector<uint8_t> data(bits.size() / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) data[i >> 3] |= static_cast<uint8_t>(1 << (7 - (i & 7)));

    // Split into blocks, add each block's check bytes, interleave.
    const int blocks = kBlocks[ver], ecc = kEccPerBlock[ver];
    const int raw = RawDataModules(ver) / 8;
    // Blocks may differ by one data byte, shorter ones first. Version 8 has 242 bytes in 4 blocks:
    // two short ones with 38 data bytes and two with 39, each with 22 check bytes.
    const int shortBlocks = blocks - raw % blocks;
    const int shortLen = raw / blocks;
    std::vector<std::vector<uint8_t>> all;
    for (int i = 0, k = 0; i < blocks; ++i) {
        const int len = shortLen - ecc + (i < shortBlocks ? 0 : 1);
        std::vector<uint8_t> block(data.begin() + k, data.begin() + k + len);
        k += len;
        const auto check = ErrorCorrection(block, ecc);
        // A placeholder that lines up the check bytes of short and long blocks; the interleaving
        // below skips it.
        if (i < shortBlocks) block.push_back(0);
        block.insert(block.end(), check.begin(), check.end());
        all.push_back(std::move(block));
    }
    std::vector<uint8_t> codewords;
    for (size_t i = 0; i < all[0].size(); ++i)
        for (size_t j = 0; j < all.size(); ++j)
            if (i != static_cast<size_t>(shortLen - ecc) || static_cast<int>(j) >= shortBlocks)
                codewords.push_back(all[j][i]);
    return QrCode(ver, std::move(codewords));
}

QrCode::QrCode(int version, std::vector<uint8_t> codewords) : version_(version), size_(version * 4 + 17) {
    modules_.assign(static_cast<size_t>(size_) * size_, 0);
    isFunction_.assign(modules_.size(), 0);
    DrawFunctionPatterns();
    DrawCodewords(codewords);
    long best = -1;
    // Masking is an xor, so applying the same mask twice restores the modules. The format bits are
    // drawn before scoring because Penalty counts them too, and on a tie the lower mask number
    // stays.
    for (int m = 0; m < 8; ++m) {
        ApplyMask(m);
        DrawFormatBits(m);
        const long p = Penalty();
        if (best < 0 || p < best) {
            best = p;
            mask_ = m;
        }
        ApplyMask(m);  // undo
    }
    ApplyMask(mask_);
    DrawFormatBits(mask_);
}

// Modules set with function left at true are reserved for good; nothing clears the flag.
void QrCode::Set(int x, int y, bool dark, bool function) {
    const size_t i = static_cast<size_t>(y) * size_ + x;
    modules_[i] = dark;
    if (function) isFunction_[i] = 1;
}

void QrCode::DrawFunctionPatterns() {
    // The timing lines run the full width and height; the finder and alignment patterns drawn
    // later overwrite them where they cross.
    for (int i = 0; i < size_; ++i) {
        Set(6, i, i % 2 == 0);
        Set(i, 6, i % 2 == 0);
    }
    for (auto [cx, cy] : {std::pair{3, 3}, std::pair{size_ - 4, 3}, std::pair{3, size_ - 4}})
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                const int dist = std::max(std::abs(dx), std::abs(dy));
                // Distance 4 is the light border around a finder. Part of it falls outside the
                // square, hence the bounds test.
                if (x >= 0 && x < size_ && y >= 0 && y < size_) Set(x, y, dist != 2 && dist != 4);
            }
    const auto align = AlignmentPositions(version_);
    const size_t n = align.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            // These three corners already hold finders. Version 2 is left with one alignment
            // pattern, at (18, 18).
            if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0)) continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    Set(align[i] + dx, align[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    DrawFormatBits(0);  // reserves the format areas; drawn for real once the mask is chosen
    DrawVersion();
}

void QrCode::DrawFormatBits(int mask) {
    const int data = kFormatBitsM << 3 | mask;
    int rem = data;
    // Appends a ten-bit remainder so that a reader can correct misread format bits. For mask 0
    // both data and remainder are 0, and the final xor gives 0x5412 instead of a blank field.
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    const int bits = (data << 10 | rem) ^ 0x5412;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    for (int i = 0; i <= 5; ++i) Set(8, i, bit(i));
    Set(8, 7, bit(6));
    Set(8, 8, bit(7));
    Set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i) Set(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i) Set(size_ - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i) Set(8, size_ - 15 + i, bit(i));
    Set(8, size_ - 8, true);  // the module that is always dark
}

void QrCode::DrawVersion() {
    if (version_ < 7) return;
    int rem = version_;
    // Twelve check bits follow the version number: version 7 gives 0x7C94. The 18 bits are drawn
    // twice, mirrored across the diagonal.
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const long bits = static_cast<long>(version_) << 12 | rem;
    for (int i = 0; i < 18; ++i) {
        const bool dark = ((bits >> i) & 1) != 0;
        const int a = size_ - 11 + i % 3, b = i / 3;
        Set(a, b, dark);
        Set(b, a, dark);
    }
}

void QrCode::DrawCodewords(const std::vector<uint8_t>& codewords) {
    size_t i = 0;
    const size_t total = codewords.size() * 8;
    // Fills two-column strips from the right edge, alternately upward and downward. Moving from 6
    // to 5 keeps that alternation: the strip at 8 runs up, at 5 down, at 3 up.
    for (int right = size_ - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;  // the vertical timing line is skipped
        for (int vert = 0; vert < size_; ++vert)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? size_ - 1 - vert : vert;
                const size_t k = static_cast<size_t>(y) * size_ + x;
                // Modules beyond the last codeword, 7 of them in version 2, stay light until the
                // mask is applied.
                if (isFunction_[k] || i >= total) continue;
                modules_[k] = ((codewords[i >> 3] >> (7 - (i & 7))) & 1) != 0;
                ++i;
            }
    }
}

void QrCode::ApplyMask(int mask) {
    for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x) {
            const size_t k = static_cast<size_t>(y) * size_ + x;
            if (!isFunction_[k] && MaskBit(mask, x, y)) modules_[k] ^= 1;
        }
}

// Runs of five or more, 2x2 blocks and the dark/light balance (the finder-look-alike rule is left
// out: it changes which mask wins, never whether a code reads).
long QrCode::Penalty() const {
    long p = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 0; a < size_; ++a) {
            int run = 0;
            bool last = false;
            for (int b = 0; b < size_; ++b) {
                const bool m = pass == 0 ? Module(b, a) : Module(a, b);
                if (b > 0 && m == last) {
                    ++run;
                    // A run of 5 costs 3 and each further module 1, so a run of 7 costs 5.
                    if (run == 5)
                        p += 3;
                    else if (run > 5)
                        ++p;
                } else {
                    run = 1;
                    last = m;
                }
            }
        }
    long dark = 0;
    for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x) {
            dark += Module(x, y);
            if (x + 1 < size_ && y + 1 < size_) {
                // Overlapping squares count separately, so a uniform 3x3 area costs 4 * 3 = 12.
                const bool m = Module(x, y);
                if (m == Module(x + 1, y) && m == Module(x, y + 1) && m == Module(x + 1, y + 1)) p += 3;
            }
        }
    const long total = static_cast<long>(size_) * size_;
    // Counts the steps of 5 percent away from an even balance, the first being free. With 250 dark
    // of 441 modules, (590 + 440) / 441 - 1 = 1, which adds 10.
    const long k = (std::abs(dark * 20 - total * 10) + total - 1) / total - 1;
    return p + std::max(0L, k) * 10;
}

}  // namespace platform
