#pragma once
// A QR code of a short text (byte mode, medium error correction, versions 1-10: up to 213 bytes),
// so an address can be scanned off the screen with a phone. Modules are true where dark.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Expected.h"

namespace platform {

class QrCode {
public:
    static Expected<QrCode> EncodeText(std::string_view text);

    int version() const { return version_; }
    int size() const { return size_; }  // modules per side, without the quiet zone
    int mask() const { return mask_; }
    bool Module(int x, int y) const { return modules_[static_cast<size_t>(y) * size_ + x] != 0; }

    // Exposed for tests: the Reed-Solomon remainder of `data` with `degree` check bytes.
    static std::vector<uint8_t> ErrorCorrection(const std::vector<uint8_t>& data, int degree);

private:
    QrCode(int version, std::vector<uint8_t> codewords);
    void DrawFunctionPatterns();
    void DrawFormatBits(int mask);
    void DrawVersion();
    void DrawCodewords(const std::vector<uint8_t>& codewords);
    void ApplyMask(int mask);
    long Penalty() const;
    void Set(int x, int y, bool dark, bool function = true);

    int version_ = 1;
    int size_ = 21;
    int mask_ = 0;
    std::vector<uint8_t> modules_;
    std::vector<uint8_t> isFunction_;
};

}  // namespace platform
