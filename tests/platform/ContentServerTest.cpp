// The content server as the browser build's host: the page, its script and wasm with the types a
// browser insists on (wasm streaming needs application/wasm), gzipped when the browser asks.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <string>

#include "platform/net/desktop/ContentServer.h"
#include "platform/storage/File.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

std::string Gunzip(const std::string& in) {
    // 15 is zlib's largest window, and adding 16 makes it expect a gzip header instead of a zlib
    // one, so a body in any other format fails here.
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    // Z_FINISH wants the whole result in one call, so the buffer must hold it all: 1 MiB against
    // the 4096 bytes these tests send. A longer body would not reach Z_STREAM_END.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer down to what was written, for example from 1048576 to 4096 bytes.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

struct ContentServerTest : testing::Test {
    // Declared before the server, which takes its path, and so destroyed after it.
    TempDir site;
    ContentServer server{site.path()};
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        // Port 0 lets the system choose a free one, so the client can only be made once the server
        // has started and port() is known.
        ASSERT_TRUE(server.Start(0).ok());
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_decompress(false);  // see the bytes as sent
    }
    // The path is joined to the root as it stands, so it has to begin with a slash.
    void Put(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(File::WriteAtomic(site.path() + path, bytes).ok());
    }
};

}  // namespace

TEST_F(ContentServerTest, ServesTheBrowserBuildWithItsTypesAndGzipsOnlyWhatGains) {
    const std::string text(4096, 'x');
    // One byte repeated would shrink as well as the text does, so where the table expects no gzip,
    // the type of the file has to decide and not its content.
    const std::string mp3 = "ID3" + std::string(4096, '\x7f');
    for (const char* f : {"/tiles.html", "/tiles.js", "/tiles.wasm", "/tiles.data", "/c/songs.txt",
                          "/fonts/a.ttf", "/fonts/b.ttc"})
        Put(f, text);
    for (const char* f : {"/c/a.mp3", "/piano/60.ogg", "/art/bg.jpg"}) Put(f, mp3);
    struct Case {
        const char* path;
        const char* type;
        bool gzipped;
    } cases[] = {
        {"/tiles.html", "text/html; charset=utf-8", true},
        {"/tiles.js", "text/javascript; charset=utf-8", true},
        {"/tiles.wasm", "application/wasm", true},
        {"/tiles.data", "application/octet-stream", true},
        {"/c/songs.txt", "text/plain; charset=utf-8", true},
        {"/fonts/a.ttf", "font/ttf", true},  // the late faces, half their size gzipped
        {"/fonts/b.ttc", "font/collection", true},
        {"/c/a.mp3", "audio/mpeg", false},  // compressed already
        {"/piano/60.ogg", "audio/ogg", false},
        {"/art/bg.jpg", "image/jpeg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client->Get(c.path, {{"Accept-Encoding", "gzip, deflate"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        // A missing header reads as an empty string, which is what the uncompressed types must
        // give.
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.gzipped ? "gzip" : "");
        const std::string p = c.path;
        // Picks by extension the same bytes that were put there above.
        const std::string& want =
            p.ends_with(".mp3") || p.ends_with(".ogg") || p.ends_with(".jpg") ? mp3 : text;
        EXPECT_EQ(c.gzipped ? Gunzip(res->body) : res->body, want);
        // A client that does not ask gets the bytes as they are.
        auto plain = client->Get(c.path);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
        EXPECT_EQ(plain->body, want);
    }
}

TEST_F(ContentServerTest, AFolderOpensThePageAndNothingLeavesTheRoot) {
    // The root answers with tiles.html, while a folder below it answers with its index.html.
    Put("/tiles.html", "<!doctype html>page");
    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<!doctype html>page");

    Put("/docs/index.html", "index");
    auto index = client->Get("/docs/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->body, "index");

    // Nothing was put in this folder, so there is no page to open.
    auto none = client->Get("/empty/");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
    // tiles.html does exist in the root, so a server that simply dropped the ".." would answer 200
    // here.
    auto outside = client->Get("/../tiles.html");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
}
