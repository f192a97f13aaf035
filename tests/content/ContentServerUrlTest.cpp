#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/RemoteConfig.h"

namespace {

// The shipped catalogue names the build's content server; a game served from elsewhere (a browser
// page, TILES_CONTENT_SERVER) must fetch song files from where it runs, and nothing else moves.
TEST(ContentServerUrl, SongAddressesFollowTheRunningServer) {
    unsetenv("TILES_CONTENT_SERVER");
    const std::string built = RemoteConfig::ContentServerUrl();
    setenv("TILES_CONTENT_SERVER", "http://127.0.0.1:4321/content/", 1);
    struct Case {
        std::string in, out;
    } cases[] = {
        {built + "/data/Songs/1.mp3", "http://127.0.0.1:4321/content/data/Songs/1.mp3"},
        {built + "0/data/Songs/1.mp3", built + "0/data/Songs/1.mp3"},  // another port, not a prefix
        {built, built},
        {"https://cdn.example.org/data/Songs/1.mp3", "https://cdn.example.org/data/Songs/1.mp3"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteConfig::OnContentServer(c.in), c.out) << c.in;
    unsetenv("TILES_CONTENT_SERVER");
    EXPECT_EQ(RemoteConfig::OnContentServer(built + "/data/x.mid"), built + "/data/x.mid");
}

}  // namespace
