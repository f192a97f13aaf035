// The content build's localization check: a table with every cell and every key the code asks for
// passes; each way a player would meet an untranslated or shifted text fails with its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storage/File.h"
#include "support/TempDir.h"

using platform::File;

namespace {

constexpr const char* kGood =
    "key\tEnglish\tVietnamese\tFrench\n"
    "17\tBEST: {0}\tKỶ LỤC: {0}\tRECORD : {0}\n"
    "19\tSONG: {0}\tBÀI HÁT: {0}\tCHANSON : {0}\n"
    "24\tAds not available now!\tHiện chưa có quảng cáo!\tAucune publicité !\n"
    "25\tLogin Facebook Fail!\tĐăng nhập Facebook thất bại!\tÉchec de la connexion Facebook !\n"
    "26\tWatch<br>{0}\tXem<br>{0}\tRegardez<br>{0}\n"
    "song.play\tPlay\tChơi\tJouer\n";

// The source directory holds one file that asks for song.play, so a table without that key must
// fail. The checks here are EXPECT because gtest's ASSERT macros do not work in a constructor or
// in a method that returns a value.
struct Check {
    TempDir dir;
    Check() {
        std::filesystem::create_directories(dir / "src");
        EXPECT_TRUE(File::WriteAtomic(dir / "src/Screen.cpp",
                                      "auto a = Localization::Get(\"song.play\", \"Play\");\n")
                        .ok());
    }
    // The table and report are overwritten on each run, but the stamp of an earlier run stays in
    // the directory until a caller removes it.
    std::pair<int, std::string> Run(const std::string& table) {
        EXPECT_TRUE(File::WriteAtomic(dir / "table.txt", table).ok());
        const std::string out = dir / "out.txt";
        const std::string cmd = "python3 " + std::string(TILES_SOURCE_DIR) +
                                "/scripts/check_localization.py " + (dir / "table.txt") + " --src " +
                                (dir / "src") + " --stamp " + (dir / "ok.stamp") + " >" + out + " 2>&1";
        const int rc = std::system(cmd.c_str());
        return {rc, File::ReadAll(out).value()};
    }
};

}  // namespace

TEST(CheckLocalization, PassesACompleteTableAndNamesEachFault) {
    Check check;
    auto [rc, report] = check.Run(kGood);
    EXPECT_EQ(rc, 0) << report;
    EXPECT_TRUE(File::Exists(check.dir / "ok.stamp"));

    struct Case {
        const char* what;
        std::string table;
        const char* report;
    };
    // A std::string, since two C strings cannot be joined with + to build the tables below.
    const std::string good = kGood;
    // The first two cases differ by one tab: the empty cell still makes a row of four, the short
    // row has three. The last table is complete in itself and fails because the source file asks
    // for song.play.
    const Case cases[] = {
        {"empty cell", good + "menu.x\tMenu\t\tMenu\n", "'menu.x' has no Vietnamese text"},
        {"short row", good + "menu.x\tMenu\tMenu\n", "'menu.x' has 3 cells, the header has 4"},
        {"repeated key", good + "song.play\tPlay\tChơi\tJouer\n", "key 'song.play' repeats line 7"},
        {"lost placeholder", good + "menu.x\t{0} left\tcòn lại\t{0} restants\n",
         "the Vietnamese text of 'menu.x' lacks {0}"},
        {"key the code asks for", "key\tEnglish\tVietnamese\tFrench\n17\ta {0}\tb {0}\tc {0}\n",
         "key 'song.play' is not in"},
    };
    for (const Case& c : cases) {
        // The passing run above left a stamp, which would make the last check of the first case
        // fail. Removing a file that does not exist is no error, so later passes are fine.
        std::filesystem::remove(check.dir / "ok.stamp");
        auto [rc, report] = check.Run(c.table);
        EXPECT_NE(rc, 0) << c.what;
        EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ":\n" << report;
        EXPECT_FALSE(File::Exists(check.dir / "ok.stamp")) << c.what;
    }
    // The missing key comes with the row to add.
    EXPECT_NE(
        check.Run("key\tEnglish\tVietnamese\tFrench\n").second.find("add the row: song.play\tPlay\t...\t..."),
        std::string::npos);
}
