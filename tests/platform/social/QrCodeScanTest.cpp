// QR codes of every size the login can need, read back by an independent decoder (zbarimg, from
// zbar-tools), so a mistake in the layout, masking or error correction cannot pass unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/render/Bitmap.h"
#include "platform/render/desktop/SdlImageCodec.h"
#include "platform/social/QrCode.h"
#include "support/TempDir.h"

namespace {

std::string Scan(const std::string& png) {
    FILE* p = popen(("zbarimg -q --raw " + png + " 2>/dev/null").c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(QrCodeScan, EveryVersionReadsBack) {
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
    TempDir dir;
    platform::SdlImageCodec codec;
    // Lengths that land in versions 1, 2, 4, 6 (four blocks), 7 (version bits) and 10 (two block sizes).
    for (size_t length : {5u, 20u, 60u, 100u, 120u, 200u}) {
        std::string text = "http://127.0.0.1:8091/device?user_code=";
        while (text.size() < length) text += static_cast<char>('A' + text.size() % 26);
        text.resize(length);
        auto code = platform::QrCode::EncodeText(text);
        ASSERT_TRUE(code.ok()) << code.error();
        SCOPED_TRACE("version " + std::to_string(code->version()));
        const int scale = 6, quiet = 4, side = (code->size() + 2 * quiet) * scale;
        platform::Bitmap b(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int mx = x / scale - quiet, my = y / scale - quiet;
                const bool dark =
                    mx >= 0 && my >= 0 && mx < code->size() && my < code->size() && code->Module(mx, my);
                uint8_t* p = b.At(x, y);
                p[0] = p[1] = p[2] = dark ? 0 : 255;
                p[3] = 255;
            }
        const std::string png = dir.path() + "/qr" + std::to_string(length) + ".png";
        ASSERT_TRUE(codec.SavePng(b, png).ok());
        EXPECT_EQ(Scan(png), text);
    }
}

}  // namespace
