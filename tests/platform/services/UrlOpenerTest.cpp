// Web addresses go to the desktop's opener as one argument, untouched, and only web addresses go.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/services/UrlOpener.h"
#include "platform/services/desktop/SpawnUrlOpener.h"
#include "support/TempDir.h"

namespace {

// The scheme may be in either case, a host must follow it, and blanks or line breaks are refused.
// Characters such as $ and ; pass, because the address is handed over without a shell.
TEST(UrlOpener, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"https://example.com/a?b=c&d=$(x);e", true},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm", false},
        {"example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsWebAddress(c.url), c.ok) << c.url;

    // The current opener is shared by the whole process, so it is put back at the end.
    platform::UrlOpener* previous = platform::UrlOpener::Current();
    platform::UrlOpener::SetCurrent(nullptr);
    EXPECT_EQ(platform::OpenURL("https://example.com").error(), "no way to open web addresses here");
    // The address is judged before an opener is looked for, so this reason wins even with none
    // set.
    EXPECT_EQ(platform::OpenURL("file:///x").error(), "not a web address: \"file:///x\"");
    platform::UrlOpener::SetCurrent(previous);
}

TEST(SpawnUrlOpener, HandsTheAddressOverAsOneArgument) {
    TempDir dir;
    const std::string script = dir / "opener.sh", out = dir / "args.txt";
    {
        std::ofstream s(script);
        // The script writes its argument count and first argument to a .part file and then renames
        // it, so the loop below cannot find a half-written result.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << ".part'\nmv '" << out << ".part' '"
          << out << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    platform::SpawnUrlOpener opener;
    opener.program = script;
    // If a shell expanded this, the touch would create the file "pwned".
    const std::string url = "https://example.com/p?q='x'&r=$(touch " + (dir / "pwned") + ");`id`";
    ASSERT_TRUE(opener.Open(url));
    // Open does not wait for the script, so allow it up to 200 × 10 ms, two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    opener.program = dir / "no-such-opener";
    auto st = opener.Open("https://example.com");
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find("cannot start"), std::string::npos) << st.error();
}

}  // namespace
