/*
 * Follows a file from a web address to the caller and into the cache. The song key and the
 * extension give the cache name; a fitting file of that name in the data folder answers the
 * request, otherwise the local test server does. The caller gets the result first, and the bytes
 * are written afterwards if they fit the extension. A failed fetch completes with none and one
 * logged warning. Most tests go through Get in the fixture, which waits for the callback and then
 * runs two more frames so that the folder can be inspected.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/WebRequest.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavCodec.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Sprite.h"
#include "platform/storage/File.h"
#include "platform/storage/Storage.h"
#include "support/NetHarness.h"

using namespace platform;

namespace {

// Id, name and author make up the key "12_Fur Elise_Beethoven", which Get also uses as its
// default, so a change here has to be made there too.
const SongDataModel kFurElise(12, "Fur Elise", "Beethoven", "diamond", 10, "Classic", "", "");

// A failed fetch calls back with an empty result, so done is what tells a failure from a callback
// that never came.
struct Fetch {
    bool done = false;
    std::optional<WebRequest::RequestResult> result;
    std::vector<float> progress;
    bool fileExistedAtCompletion = false;
};

// Any bytes starting with "IMG" decode to a 3x2 image.
struct FakeImageCodec : ImageCodec {
    Expected<Bitmap> Decode(std::string_view bytes) override {
        if (bytes.substr(0, 3) != "IMG") return MakeError("not an image");
        return Bitmap(3, 2);
    }
    Status SavePng(const Bitmap&, const std::string&) override { return Status::Ok(); }
};

// The fetcher is created in a member initialiser, which runs after the NetHarness base has been
// built. The pointer does not own it: the component goes with its node.
struct WebRequestTest : testing::Test, NetHarness {
    WebRequest* web = Node::Create("WebRequest")->AddComponent<WebRequest>();

    Fetch Get(const std::string& uri, const std::string& extension, const std::string& id = "",
              const std::string& key = "12_Fur Elise_Beethoven") {
        Fetch f;
        std::string fileName = WebRequest::CombineFileSong(key, extension);
        web->OnRequestFile(
            uri, key, extension, [&](float p) { f.progress.push_back(p); },
            [&, fileName](std::optional<WebRequest::RequestResult> r) {
                f.done = true;
                f.result = std::move(r);
                // Sampled inside the callback, as this is the moment that shows whether the caller
                // is served before the file is written.
                f.fileExistedAtCompletion = WebRequest::IsFileExist(fileName);
            },
            id);
        RunUntil([&] { return f.done; });
        // The write follows the callback, so without these frames a test could look into the
        // folder too early.
        RunFrames(2);
        return f;
    }
    std::vector<std::string> DataFiles() {
        std::vector<std::string> names;
        // Asks Storage for the folder in use, since some tests move it. The names are sorted
        // because directory iteration has no fixed order.
        for (const auto& e : std::filesystem::directory_iterator(Storage::DataDir()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// Spaces and underscores stay in the key and are dropped from the file name. The dot before the
// extension survives although cleaning removes dots, so the extension is joined on outside the
// cleaned part.
TEST(WebRequestNames, SongFilesAreNamedByTheirKeyWithoutSeparators) {
    std::string key = WebRequest::SongKey(kFurElise);
    EXPECT_EQ(key, "12_Fur Elise_Beethoven");
    EXPECT_EQ(WebRequest::CombineFileSong(key, "mp3"), "12FurEliseBeethoven.mp3");
    EXPECT_EQ(WebRequest::CombineFileSong(key, "mid"), "12FurEliseBeethoven.mid");
    const std::pair<const char*, const char*> cases[] = {{"  ", ""},
                                                         {"a_b-c.d", "abcd"},
                                                         {"\xC4\x90\xC3\xA0 N\xE1\xBA\xB5ng", "Nng"},
                                                         {"https://x.io/a.png", "httpsxioapng"}};
    // Only ASCII letters and digits are left: "a_b-c.d" becomes "abcd". Accented letters are
    // dropped and not replaced by their base letter, so the Vietnamese name in the third row
    // shrinks to "Nng".
    for (auto [in, out] : cases) EXPECT_EQ(WebRequest::ValidateFileName(in), out) << in;
    EXPECT_EQ(WebRequest::GetLocalPath("12FurEliseBeethoven.mp3"),
              Storage::DataDir() + "/12FurEliseBeethoven.mp3");
}

// Unlike the file name cleaning, this replaces an accented letter by its base letter and gives "Da
// Nang" where the other gives "Nng".
TEST(WebRequestNames, VietnameseLettersBecomePlainAscii) {
    EXPECT_EQ(WebRequest::RemoveSign4VietnameseString(
                  "\xC4\x90\xC3\xA0 N\xE1\xBA\xB5ng, H\xE1\xBB\x93 Ch\xC3\xAD Minh, Hu\xE1\xBA\xBF, "
                  "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng ph\xE1\xBB\x91 \xC3\x9D"),
              "Da Nang, Ho Chi Minh, Hue, duong pho Y");
    // What has no plain letter passes through untouched, here the euro sign and a byte that is not
    // valid UTF-8.
    EXPECT_EQ(WebRequest::RemoveSign4VietnameseString("caf\xC3\xA9 \xE2\x82\xAC \xFF"),
              "cafe \xE2\x82\xAC \xFF");
}

TEST_F(WebRequestTest, DownloadReportsProgressCompletesThenKeepsTheFile) {
    std::string body = "MThd" + std::string(30000, 'M');
    std::string url = Serve("/songs/12.mid", body);
    // The body is 30004 bytes, so chunks of 3000 make eleven pieces, and the delay between them
    // leaves room for several progress reports between 0 and 1.
    server.AddFault({.chunkBytes = 3000, .chunkDelayMs = 10});
    auto f = Get(url, "mid");
    ASSERT_TRUE(f.result);
    EXPECT_EQ(f.result->id, "12_Fur Elise_Beethoven");  // no id given: the key
    EXPECT_EQ(f.result->request->bytes(), body);
    EXPECT_FALSE(f.fileExistedAtCompletion);  // written after the caller has it
    EXPECT_EQ(*File::ReadAll(Storage::PathOf("12FurEliseBeethoven.mid")), body);
    ASSERT_GE(f.progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(f.progress.begin(), f.progress.end()));
    EXPECT_GT(std::count_if(f.progress.begin(), f.progress.end(), [](float p) { return p > 0 && p < 1; }), 1);
    EXPECT_EQ(f.progress.back(), 1.0f);
}

TEST_F(WebRequestTest, SoundsAndPicturesDecodeFromTheBytesOnFirstUse) {
    std::vector<float> pcm(2 * 4410, 0.25f);
    // The samples are interleaved: 8820 floats are 4410 for each of two channels, and samples()
    // counts per channel. The bytes are WAV under an mp3 name.
    auto song = Get(Serve("/songs/a.mp3", WavCodec::Encode(pcm.data(), 4410, 2, 44100)), "mp3", "", "a");
    ASSERT_TRUE(song.result);
    auto clip = song.result->audioClip();  // decoders go by the bytes, not the name
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 4410);
    EXPECT_EQ(song.result->audioClip(), clip);  // decoded once

    LogCapture log;
    auto junk = Get(Serve("/songs/junk.mp3", "not audio"), "mp3", "", "junk");
    ASSERT_TRUE(junk.result);
    // Bytes that are no sound do not fail the fetch. The result is there, and only asking it for a
    // clip gives null and a log line.
    EXPECT_EQ(junk.result->audioClip(), nullptr);
    EXPECT_TRUE(log.Contains("not decoded"));

    ImageCodec* previous = ImageCodec::Current();
    FakeImageCodec codec;
    ImageCodec::SetCurrent(&codec);
    auto image = Get(Serve("/img/a.png", "IMG..."), "png", "", "a");
    ASSERT_TRUE(image.result);
    // texture() decodes when it is called, so the fake codec must still be the current one here
    // and not just during the fetch.
    auto sprite = image.result->texture();
    ImageCodec::SetCurrent(previous);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->bitmap.width, 3);
}

TEST_F(WebRequestTest, CachedFileIsReadThroughAFileUrlAndNotWrittenAgain) {
    TempDir spaced;  // a data folder whose path needs escaping in a URL
    // The space and the '#' are the point: unescaped, a '#' in a URL starts the fragment and would
    // cut the path short.
    std::filesystem::create_directories(spaced / "my cache #1");
    Storage::SetDataDir(spaced / "my cache #1");
    // The text starts with "ID3" so that it passes as an mp3; otherwise the cached file would be
    // fetched again.
    ASSERT_TRUE(WebRequest::SaveFile("ID3 cached", "12FurEliseBeethoven.mp3"));

    LogCapture log;
    // Nothing is served at this address, so only the cache can answer. The id given here replaces
    // the key in the result.
    auto f = Get(server.Url("/songs/12.mp3"), "mp3", "ShowSong");
    ASSERT_TRUE(f.result);
    EXPECT_EQ(f.result->id, "ShowSong");
    EXPECT_EQ(f.result->request->url().rfind("file://", 0), 0u) << f.result->request->url();
    EXPECT_EQ(f.result->request->bytes(), "ID3 cached");
    EXPECT_EQ(f.result->extension, "mp3");
    EXPECT_EQ(f.progress.back(), 1.0f);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FALSE(log.Contains("Save file: "));
    Storage::SetDataDir(data.path());
}

// Three ways to fail: a path that is not served, an error status, and a body cut off at 25000 of
// its 60000 bytes. Each must log exactly one warning.
TEST_F(WebRequestTest, FailedFetchCompletesWithNoneAndCachesNothing) {
    std::string missing = server.Url("/songs/none.mp3");
    // The body is one the cache would accept, so the status alone keeps it out, and the retry
    // below succeeds once the fault is cleared.
    std::string failing = Serve("/songs/500.mid", "MThd");
    std::string cut = Serve("/songs/cut.mp3", std::string(60000, 'x'));
    server.AddFault({.path = "/songs/500.mid", .status = 500});
    server.AddFault({.path = "/songs/cut.mp3", .truncateAfter = 25000});

    struct Case {
        std::string uri, extension;
    } cases[] = {{missing, "mp3"}, {failing, "mid"}, {cut, "mp3"}};
    for (const auto& c : cases) {
        LogCapture log;
        auto f = Get(c.uri, c.extension);
        EXPECT_TRUE(f.done) << c.uri;
        EXPECT_FALSE(f.result) << c.uri;
        ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(log.Texts(LogLevel::Warning)[0].rfind("Error: ", 0), 0u);
    }
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});  // not even a temp file

    // Nothing was cached, so the next try goes to the network again.
    server.ClearFaults();
    size_t before = server.RequestCount();
    auto retry = Get(failing, "mid");
    ASSERT_TRUE(retry.result);
    EXPECT_EQ(server.RequestCount(), before + 1);
    EXPECT_TRUE(WebRequest::IsFileExist("12FurEliseBeethoven.mid"));
}

// A catalogue could name any local file; only the cache itself is read from the disk.
TEST_F(WebRequestTest, OnlyWebAddressesAreFetched) {
    TempDir elsewhere;
    // The content would pass as a MIDI file, so if it were read it would show up in the cache,
    // which must be empty at the end.
    ASSERT_TRUE(File::WriteAtomic(elsewhere / "secret.mid", "MThd private").ok());
    // A file URL, a bare path, another scheme, and an http address without a host.
    for (const std::string& uri :
         {"file://" + elsewhere.path() + "/secret.mid", elsewhere.path() + "/secret.mid",
          std::string("ftp://127.0.0.1/x.mid"), std::string("http:///x.mid")}) {
        LogCapture log;
        auto f = Get(uri, "mid");
        EXPECT_TRUE(f.done) << uri;
        EXPECT_FALSE(f.result) << uri;
        EXPECT_EQ(log.Texts(LogLevel::Warning),
                  std::vector<std::string>{"Error: not an http or https address: " + uri});
    }
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST_F(WebRequestTest, NoNetworkLogsTheErrorText) {
    // The address is taken while the server still runs; after Stop nothing listens there.
    std::string url = server.Url("/songs/12.mp3");
    server.Stop();
    LogCapture log;
    auto f = Get(url, "mp3");
    EXPECT_TRUE(f.done);
    EXPECT_FALSE(f.result);
    ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    // The line must be longer than its prefix, which shows that the transport's error text has
    // been added to it.
    EXPECT_GT(log.Texts(LogLevel::Warning)[0].size(), std::string("Error: ").size());
}

// An empty answer is a success with no bytes, unlike a failure, so the caller gets a result while
// the cache stays empty.
TEST_F(WebRequestTest, EmptyBodyIsHandedOnButNotCached) {
    auto f = Get(Serve("/songs/empty.mid", ""), "mid");
    ASSERT_TRUE(f.result);
    EXPECT_FALSE(WebRequest::IsFileExist("12FurEliseBeethoven.mid"));
}

// An error page or any other answer that is not the file never enters the cache; a cached file that
// is not what its name says is fetched again, once.
TEST_F(WebRequestTest, OnlySongFilesOfTheirKindAreCached) {
    const std::string page = "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>";
    const std::string mp3 = std::string("\xFF\xFB\x90\x64", 4) + std::string(400, '\0');
    const std::string mid = "MThd" + std::string(10, '\0');
    struct Case {
        std::string extension, served;
        bool cached;
    } cases[] = {{"mp3", page, false},       {"mid", page, false}, {"mp3", mp3, true},
                 {"mp3", "ID3" + mp3, true}, {"mid", mid, true},   {"mid", "RIFF", false}};
    for (const auto& c : cases) {
        // Rows with the same extension share one cache name, so a file kept by one row would
        // answer the next without this new folder.
        TempDataDir fresh;
        LogCapture log;
        auto f = Get(Serve("/songs/x." + c.extension, c.served), c.extension);
        ASSERT_TRUE(f.result) << c.served;  // the caller still gets the answer and judges it
        EXPECT_EQ(WebRequest::IsFileExist("12FurEliseBeethoven." + c.extension), c.cached) << c.served;
        EXPECT_EQ(log.Contains("Not cached: "), !c.cached) << c.served;
    }

    // In the first round the server sends a proper mp3, which replaces the bad copy. In the second
    // it sends the page again, and the bad copy must be gone as well.
    for (const bool serverMended : {true, false}) {
        TempDataDir fresh;
        // SaveFile takes whatever bytes it is given. The check of the file's kind belongs to the
        // fetch, which is how a page can be planted here.
        ASSERT_TRUE(WebRequest::SaveFile(page, "12FurEliseBeethoven.mp3"));  // cached by an older build
        const std::string url = Serve("/songs/12.mp3", serverMended ? mp3 : page);
        const size_t before = server.RequestCount();
        LogCapture log;
        auto f = Get(url, "mp3");
        ASSERT_TRUE(f.result);
        EXPECT_EQ(server.RequestCount(), before + 1);  // once, never in a loop
        // The result carries the web address and not a file URL, so these bytes came from the
        // server and not from the bad copy.
        EXPECT_EQ(f.result->request->url(), url);
        EXPECT_TRUE(log.Contains("is not a .mp3 file: fetching it again"));
        if (serverMended) {
            EXPECT_EQ(*File::ReadAll(Storage::PathOf("12FurEliseBeethoven.mp3")), mp3);
        } else {
            EXPECT_FALSE(WebRequest::IsFileExist("12FurEliseBeethoven.mp3"));
        }
    }
}

TEST_F(WebRequestTest, SongMp3UsesTheSongKeyAsDefaultId) {
    SongDataModel song = kFurElise;
    song.urlSongFile = Serve("/songs/12.mp3", "ID3");
    std::optional<WebRequest::RequestResult> got;
    // Both optional arguments are left out: there is no progress callback, and the empty id makes
    // the result carry the song's key.
    web->OnRequestSongMp3(
        &song, nullptr, [&](std::optional<WebRequest::RequestResult> r) { got = std::move(r); }, "");
    ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->id, "12_Fur Elise_Beethoven");
    RunFrames(2);
    EXPECT_TRUE(WebRequest::IsFileExist("12FurEliseBeethoven.mp3"));

    bool called = false;
    // A null song returns without calling back at all, unlike a failed fetch, so a caller that
    // waits for the callback has to check the song itself.
    web->OnRequestSongMp3(
        nullptr, nullptr, [&](auto) { called = true; }, "x");
    RunFrames(3);
    EXPECT_FALSE(called);
}

TEST_F(WebRequestTest, DestroyingTheFetcherStopsItsDownloads) {
    std::string url = Serve("/songs/slow.mp3", "x");
    // The server never answers, so the request is still open when the fetcher goes.
    server.AddFault({.hang = true});
    bool called = false;
    web->OnRequestFile(
        url, "k", "mp3", nullptr, [&](auto) { called = true; }, "");
    RunFrames(3);
    EXPECT_EQ(transport.activeCount(), 1u);
    // Destroying the node must cancel the transfer without a callback, since whoever asked may be
    // gone by then.
    Destroy(web->node());
    RunFrames(2);
    EXPECT_EQ(transport.activeCount(), 0u);
    EXPECT_FALSE(called);
}
