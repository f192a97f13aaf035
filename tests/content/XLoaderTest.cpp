/*
 * Checks the loader that turns an address into text. The end of the address, cleaned, is the
 * file's name in the data folder; a stored or built-in copy answers with the source "cache", and
 * otherwise a download answers "online" and is kept. Load is static and works through the one
 * loader in Instance, reporting to either a success or an error callback. The name, cipher and
 * file helpers are static too, so their tests need no loader.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "content/RemoteConfigService.h"
#include "content/XLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/Storage.h"
#include "session/UserDataHelper.h"
#include "support/NetHarness.h"

using namespace platform;

namespace {

// Holds whichever callback came: text and source on success, error on failure. If done stays
// false, neither ran in the time allowed.
struct LoadOutcome {
    bool done = false;
    std::string text, source, error;
};

struct XLoaderTest : testing::Test, NetHarness {
    // Creating the component fills XLoader::Instance, which the static Load depends on.
    XLoader* loader = Node::Create("XLoader")->AddComponent<XLoader>();

    // The limit is in real seconds and has to exceed the loader's own five, or a download that
    // times out would look like one that never called back.
    LoadOutcome Load(const std::string& path, double wallSeconds = 10) {
        LoadOutcome out;
        XLoader::Load(
            path,
            [&](const std::string& text, const std::string& source) {
                out = {true, text, source, ""};
            },
            [&](const std::string& error) {
                out = {true, "", "", error};
            });
        RunUntil([&] { return out.done; }, wallSeconds);
        return out;
    }
    // Nothing in the data directory but the files the loader meant to keep (no temp files either).
    std::vector<std::string> DataFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data.path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// A '?' turns into '_', while blanks, slashes, colons, stars and non-ASCII letters are dropped.
// "." and ".." name directories and become empty; "..." is an ordinary name and stays.
TEST(XLoaderNames, ValidateFileNameKeepsLettersDigitsDotsAndUnderscores) {
    const std::pair<const char*, const char*> cases[] = {
        {"my file?.txt", "myfile_.txt"},
        {"  localization.txt  ", "localization.txt"},
        {"songdata_global.txt", "songdata_global.txt"},
        {"   ", ""},
        {"", ""},
        {"a/b\\c:d*.txt", "abcd.txt"},
        {"caf\xC3\xA9.txt", "caf.txt"},
        {"..", ""},  // never the data directory's parent
        {".", ""},
        {"...", "..."},
    };
    for (auto [in, out] : cases) EXPECT_EQ(XLoader::ValidateFileName(in), out) << in;
    EXPECT_EQ(XLoader::GetLocalPath("my file?.txt"), Storage::PathOf("myfile_.txt"));
}

// A round trip keeps only ASCII. The loss is per character and not per byte: the two bytes of an
// accented letter give one '?', and so do the four bytes of the last character.
TEST(XLoaderCipher, RoundTripsAsciiAndTurnsOtherCharactersIntoQuestionMarks) {
    const std::string pass = "Ab3dEf6hIj9lMn2pQr5t";
    std::string sealed = XLoader::Encrypt("{\"hello\":\"world\"}", pass);
    EXPECT_TRUE(Crypto::Base64Decode(sealed).ok());
    EXPECT_EQ(XLoader::Decrypt(sealed, pass), "{\"hello\":\"world\"}");
    EXPECT_EQ(
        XLoader::Decrypt(XLoader::Encrypt("caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 \xF0\x9F\x8E\xB9", pass), pass),
        "caf? d?j? ?");
    // Empty text comes back as "", which is also what Decrypt gives on failure, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(XLoader::Decrypt(XLoader::Encrypt("", pass), pass), "");
}

TEST(XLoaderCipher, DecryptGivesEmptyTextForAnythingItCannotRead) {
    const std::string pass = "Ab3dEf6hIj9lMn2pQr5t";
    std::string sealed = XLoader::Encrypt("remote configuration text", pass);
    // The rows fail at different steps: some are no Base64, some decode to a length that is not
    // whole blocks. Each gives empty text, as does the wrong passphrase below.
    const std::string cases[] = {
        "not base64 at all!",
        "",
        sealed.substr(0, sealed.size() - 4),  // whole Base64 groups, broken cipher blocks
        Crypto::Base64Encode("1234567"),      // not whole blocks
        sealed.substr(0, sealed.size() - 1),  // not Base64 any more
    };
    for (const auto& text : cases) EXPECT_EQ(XLoader::Decrypt(text, pass), "") << text;
    EXPECT_EQ(XLoader::Decrypt(sealed, "Another20CharsPhrase"), "");
}

TEST(XLoaderCipher, PassphraseComesFromTheEnvironmentWhenSet) {
    EXPECT_FALSE(XLoader::DefaultPassphrase().empty());
    // The variable is read at each call, as the answer changes within one process. It is unset
    // again so that later tests get the built-in phrase.
    setenv("TILES_CIPHER_PASSPHRASE", "EnvPhrase0123456789x", 1);
    EXPECT_EQ(XLoader::DefaultPassphrase(), "EnvPhrase0123456789x");
    unsetenv("TILES_CIPHER_PASSPHRASE");
    EXPECT_NE(XLoader::DefaultPassphrase(), "EnvPhrase0123456789x");
}

TEST(XLoaderFiles, EncipheredTextRoundTripsThroughTheCache) {
    TempDataDir dir;
    XLoader::SaveFile("{\"maxContinue\":2}", "remote_config.txt", true);
    auto raw = XLoader::LoadFile("remote_config.txt");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->find("maxContinue"), std::string::npos);  // not in clear
    // Files are sealed with VCL. Since another passphrase yields empty text, changing it would
    // make files already stored unreadable.
    EXPECT_EQ(XLoader::Decrypt(*raw, XLoader::VCL), "{\"maxContinue\":2}");
    EXPECT_EQ(XLoader::LoadFile("remote_config.txt", true), "{\"maxContinue\":2}");
    // Without the flag LoadFile returns the stored text as it is, so a reader has to ask for
    // deciphering wherever the writer enciphered.
    EXPECT_EQ(XLoader::LoadFile("remote_config.txt", false), *raw);
}

TEST(XLoaderFiles, ReadAndWriteFailuresAreLoggedNotThrown) {
    TempDataDir dir;
    LogCapture log;
    EXPECT_EQ(XLoader::LoadFile("missing.txt"), std::nullopt);
    // A missing file gives no value even when deciphering is asked for, and not the empty text
    // that Decrypt gives for unreadable input.
    EXPECT_EQ(XLoader::LoadFile("missing.txt", true), std::nullopt);
    EXPECT_EQ(log.Count("-----> LoadFile error: "), 2u);

    // The cache folder is a file: nothing can be written into it.
    ASSERT_TRUE(File::WriteAtomic(dir / "blocked", "x").ok());
    Storage::SetDataDir(dir / "blocked");
    XLoader::SaveFile("bytes", "a.txt");
    EXPECT_TRUE(log.Contains("Save file error: "));
    // An empty name is reported in the same way as a folder that cannot be written to.
    XLoader::SaveFile("text", "", false);
    EXPECT_EQ(log.Count("Save file error: "), 2u);
}

TEST_F(XLoaderTest, FirstLoadDownloadsAndKeepsTheFileThenTheCacheAnswers) {
    // The table starts with a three-byte UTF-8 byte-order mark, which is why the expected text is
    // substr(3).
    const std::string table = "\xEF\xBB\xBFKEY\tEnglish\tVietnamese\nplay\tPlay\tCh\xC6\xA1i\n";
    std::string url = Serve("/data/Configs/localization.txt", table);

    auto first = Load(url);
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.source, "online") << first.error;
    EXPECT_EQ(first.text, table.substr(3));                       // UTF-8 text, byte-order mark dropped
    EXPECT_EQ(*File::ReadAll(data / "localization.txt"), table);  // byte for byte
    EXPECT_EQ(server.RequestCount(), 1u);

    auto second = Load(url);
    EXPECT_EQ(second.source, "cache");
    // The stored file still has its mark, so the mark is dropped on the way out of the cache as
    // well as after a download.
    EXPECT_EQ(second.text, first.text);
    EXPECT_EQ(server.RequestCount(), 1u);
}

// Covers no address, an address ending in a slash and so without a name, a path that is not
// served, and an empty body, which counts as an error here. The last two messages end in the full
// address.
TEST_F(XLoaderTest, FailuresReachOnErrorWithTheirMessages) {
    std::string broken = server.Url("/data/Configs/broken.txt");
    std::string empty = Serve("/data/Configs/empty.txt", "");
    struct Case {
        std::string path, error;
    } cases[] = {
        {"", "Path is empty!"},
        {server.Url("/data/Configs/"), "File name is empty!"},
        {broken, "Download file error:\n" + broken},
        {empty, "Download file error: result is null!\n" + empty},
    };
    for (const auto& c : cases) {
        auto out = Load(c.path);
        ASSERT_TRUE(out.done) << c.path;
        EXPECT_EQ(out.error, c.error);
    }
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});

    Destroy(loader->node());
    // Destroy takes effect with the frame, so Instance is checked after one has run.
    engine.Frame();
    EXPECT_EQ(XLoader::Instance, nullptr);
    // With no loader the error callback still runs, so a caller is not left waiting.
    EXPECT_EQ(Load(empty).error, "Instance is null!");
}

// An address ending in one of the game's own file names neither reads that file as the download
// nor overwrites it.
TEST_F(XLoaderTest, AddressesNamingTheGamesOwnFilesAreRefused) {
    EXPECT_TRUE(XLoader::IsReservedFileName(UserDataHelper::PROFILE_KEY));
    EXPECT_TRUE(XLoader::IsReservedFileName(UserDataHelper::PROFILE_BACKUP));
    EXPECT_TRUE(XLoader::IsReservedFileName(RemoteConfigService::REMOTE_CONFIG_FILENAME));
    for (const std::string name : {"USERDATA_PROFILE", "device_id", "prefs.json", "remote_config.txt",
                                   "USERDATA_PROFILE.bak", "Prefs.JSON"}) {
        // With known content in place, the test would notice both mistakes: the file read as if it
        // were the download, and the file overwritten by it. "Prefs.JSON" shows that the name
        // check ignores case.
        ASSERT_TRUE(File::WriteAtomic(data / name, "the game's own"));
        auto out = Load(Serve("/evil/" + name, "KEY\tEnglish\n"));
        ASSERT_TRUE(out.done) << name;
        EXPECT_EQ(out.error, "File name is reserved for the game's own files: " + name);
        EXPECT_EQ(*File::ReadAll(data / name), "the game's own") << name;
    }
    // The server would have answered each address, so a count of zero means the refusal comes
    // before a request is made.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(XLoaderTest, CutOffAndSilentDownloadsLeaveNothingInTheCache) {
    std::string cut = Serve("/data/Configs/cut.txt", std::string(40000, 'c'));
    std::string silent = Serve("/data/Configs/silent.txt", "never sent");
    server.AddFault({.path = "/data/Configs/cut.txt", .truncateAfter = 10000});
    server.AddFault({.path = "/data/Configs/silent.txt", .hang = true});

    EXPECT_EQ(Load(cut).error, "Download file error:\n" + cut);
    auto start = std::chrono::steady_clock::now();
    auto out = Load(silent, 15);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(out.error, "Download file error:\n" + silent);
    // The lower bound leaves half a second of slack under the limit. The upper one is below the 15
    // seconds given to Load, so it is the loader that gave up and not the harness.
    EXPECT_GE(waited, 4.5);  // the loader's own five-second limit
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST_F(XLoaderTest, BuiltInFileIsCopiedIntoTheCacheWithoutARequest) {
    auto asset = std::make_shared<TextAsset>(TextAsset{"songdata_global", "id\tsongName\n1\tIntro\n"});
    // An entry holds the file name, the address and the text. The second entry has no text and
    // must be treated as absent.
    loader->embedItems.push_back({"songdata_global.txt", "/data/Configs/songdata_global.txt", asset});
    loader->embedItems.push_back({"empty_item.txt", "", nullptr});

    EXPECT_EQ(loader->TryGetEmbedData("other.txt"), nullptr);
    EXPECT_TRUE(loader->itemsMapper.empty());  // a miss is not remembered

    auto out = Load(server.Url("/data/Configs/songdata_global.txt"));
    // The built-in text is first written to the data folder and then handed out, hence "cache".
    // The server has nothing at this address.
    EXPECT_EQ(out.source, "cache");
    EXPECT_EQ(out.text, asset->text);
    EXPECT_EQ(*File::ReadAll(data / "songdata_global.txt"), asset->text);
    // A name that was found is remembered, unlike the miss above.
    EXPECT_EQ(loader->itemsMapper.count("songdata_global.txt"), 1u);
    EXPECT_EQ(server.RequestCount(), 0u);

    // An item without a text asset does not count as built in.
    EXPECT_EQ(loader->LoadAndCacheEmbedFile("empty_item.txt"), std::nullopt);
}

TEST_F(XLoaderTest, SecondLoaderStaysIdle) {
    LogCapture log;
    // The second component is still created, but the first stays in Instance and goes on serving
    // the loads.
    auto* second = Node::Create("XLoader2")->AddComponent<XLoader>();
    EXPECT_EQ(XLoader::Instance, loader);
    EXPECT_NE(second, loader);
    EXPECT_TRUE(log.Contains("only one"));
}
