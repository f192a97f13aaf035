/*
 * Runs the script check-layers.py on small source trees written to a temporary directory and
 * judges it by its exit status and printed report. A tree that keeps the rules must pass; then,
 * for each entry in a table of breaks, a fresh copy of that tree plus one more file must fail with
 * the expected words. As the added file is the sole difference, the failure can be put down to it.
 * The test needs python3 on the path and TILES_SOURCE_DIR defined by the build.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/File.h"
#include "support/TempDir.h"

using platform::File;

namespace {
struct Tree {
    TempDir dir;
    // Paths are relative to the tree's root. A failed ASSERT_TRUE returns from Add alone, so the
    // calling test goes on, already marked as failed, with that file missing.
    void Add(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir / path).parent_path());
        ASSERT_TRUE(File::WriteAtomic(dir / path, text).ok());
    }
    // The script's exit code and its report.
    std::pair<int, std::string> Check() {
        const std::string out = dir / "out.txt";
        // The order of the redirects matters: 2>&1 after the file sends stderr there too, so a
        // Python traceback shows up in the report.
        const std::string cmd = "python3 " + std::string(TILES_SOURCE_DIR) +
                                "/scripts/check-layers.py --root " + dir.path() + " >" + out + " 2>&1";
        // On POSIX std::system gives a wait status, in which exit code 1 shows as 256, so callers
        // compare it with zero and no other number.
        const int rc = std::system(cmd.c_str());
        return {rc, File::ReadAll(out).value()};
    }
};
}  // namespace

TEST(CheckLayers, PassesATreeThatKeepsTheRulesAndNamesEachBreak) {
    // Several of these files come close to a break and must still pass: a system header in core/,
    // SDL under desktop/, the JSON library in a .cpp of serial/, hud/ and tiles/ including each
    // other, and app/ including a back end.
    const std::string clean[][2] = {
        {"src/platform/core/Node.h", "#include <vector>\n#include <unistd.h>\n"},
        {"src/platform/render/Sprite.h", "#include \"platform/core/Node.h\"\n"},
        {"src/platform/render/desktop/SdlWindow.cpp",
         "#include <SDL.h>\n#include \"platform/render/Sprite.h\"\n"},
        {"src/platform/serial/Json.cpp", "#include <nlohmann/json.hpp>\n"},
        {"src/gameplay/hud/Score.h", "#include \"gameplay/tiles/Tile.h\"\n"},
        {"src/gameplay/tiles/Tile.h",
         "#include \"gameplay/hud/Score.h\"\n#include \"platform/render/Sprite.h\"\n"},
        {"src/session/Run.h", "#include \"gameplay/tiles/Tile.h\"\n"},
        {"src/app/main.cpp", "#include <CLI/CLI.hpp>\n#include \"platform/render/desktop/SdlWindow.cpp\"\n"},
    };
    // One file to add to the clean tree and a fragment of the report it must cause. The cycles
    // close through clean files: Save.cpp in gameplay includes session/Run.h, which already
    // includes gameplay/tiles/Tile.h.
    struct Case {
        const char* what;
        const char* path;
        const char* text;
        const char* report;
    } breaks[] = {
        {"upward", "src/platform/render/Hud.cpp", "#include \"gameplay/hud/Score.h\"\n",
         "platform/ includes nothing above it"},
        {"library in portable code", "src/gameplay/tiles/Draw.cpp", "#include <SDL.h>\n",
         "third-party header <SDL.h>"},
        {"JSON outside serial/", "src/content/Table.cpp", "#include <nlohmann/json.hpp>\n",
         "only the .cpp files of src/platform/serial/"},
        {"JSON library in a serial header", "src/platform/serial/Json.h", "#include <nlohmann/json.hpp>\n",
         "only the .cpp files of src/platform/serial/"},
        {"JSON library in app/", "src/app/CmdTool.cpp", "#include <nlohmann/json.hpp>\n",
         "only the .cpp files of src/platform/serial/"},
        {"JSON library in a test", "tests/app/ToolTest.cpp", "#include <nlohmann/json.hpp>\n",
         "only the .cpp files of src/platform/serial/"},
        {"portable code on a back end", "src/platform/render/Use.cpp",
         "#include \"platform/render/desktop/SdlWindow.cpp\"\n", "never includes a back end"},
        {"layer cycle", "src/gameplay/tiles/Save.cpp", "#include \"session/Run.h\"\n",
         "include cycle between src/gameplay, src/session"},
        {"module cycle", "src/platform/core/Draw.cpp", "#include \"platform/render/Sprite.h\"\n",
         "include cycle between src/platform/core, src/platform/render"},
        {"missing file", "src/ui/Menu.cpp", "#include \"ui/Nothing.h\"\n", "not in the tree"},
    };
    {
        // Without this run, a script that rejects whatever it is given would pass the loop below.
        Tree tree;
        for (const auto& [path, text] : clean) tree.Add(path, text);
        auto [rc, report] = tree.Check();
        EXPECT_EQ(rc, 0) << report;
    }
    for (const Case& c : breaks) {
        SCOPED_TRACE(c.what);
        Tree tree;
        for (const auto& [path, text] : clean) tree.Add(path, text);
        tree.Add(c.path, c.text);
        auto [rc, report] = tree.Check();
        EXPECT_NE(rc, 0) << report;
        // A non-zero status alone could come from a script that failed to start, so the report
        // must also name the broken rule.
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        // A cycle belongs to several files, so its report is searched for the arrow of the include
        // chain instead of the added path. The std::string makes == compare the text and not the
        // pointers.
        EXPECT_NE(report.find(c.what == std::string("layer cycle") || c.what == std::string("module cycle")
                                  ? "->"
                                  : c.path),
                  std::string::npos)
            << report;
    }
}
