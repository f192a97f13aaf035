#pragma once
// An engine with the real web transport, a fresh data directory, and a content server on
// 127.0.0.1 serving a temp folder. Frames run against the wall clock (curl's time-outs are real).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/net/desktop/ContentServer.h"
#include "platform/net/desktop/CurlTransport.h"
#include "platform/storage/File.h"
#include "support/TempDir.h"

struct NetHarness {
    TempDataDir data;
    TempDir content;
    platform::ContentServer server{content.path()};
    platform::Engine engine;
    platform::CurlTransport& transport = platform::CurlTransport::Install(engine);

    NetHarness() {
        auto started = server.Start();
        EXPECT_TRUE(started.ok()) << started.error();
    }
    // The engine goes first (members end in reverse order): curl closes its kept-alive
    // connections, so the server stops at once.

    // A file in the served folder, e.g. Serve("/data/Configs/localization.txt", "...").
    std::string Serve(const std::string& path, const std::string& bytes) {
        EXPECT_TRUE(platform::File::WriteAtomic(content.path() + path, bytes).ok());
        return server.Url(path);
    }

    // Runs frames (about 1 ms apart) until `done` holds or `wallSeconds` pass; returns `done()`.
    bool RunUntil(const std::function<bool()>& done, double wallSeconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};
